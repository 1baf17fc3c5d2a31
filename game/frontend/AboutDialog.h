// The frame menu's About box: template 103, its icon and its one line.
#pragma once
#include "game/frontend/Dialogs.h"

class CAboutDialog : public CDlgCmn {
 public:
  explicit CAboutDialog(PlatWindow* parent = nullptr) : CDlgCmn(103, parent) {}
};
