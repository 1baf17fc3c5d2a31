// Calls of the fixture module's weapon shutdown, kept apart from the step.
#pragma once

extern int weapon_shutdown_calls;
