// Calls between the devices and the command maps inside the input module.
#pragma once

// True when the current map binds the code as key1 or key2 of a command.
bool _qInMapBindsKey(int code);
// The callback of the current map's command bound to that button, if any.
void _qInDispatchMouseButton(int button);
void _qInDispatchJoyButton(int button);
