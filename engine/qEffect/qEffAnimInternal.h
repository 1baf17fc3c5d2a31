// The animation module's state, shared by its files.
#pragma once
#include "qEffect/qEffAnimFormat.h"

struct QEffAnimState {
  char file[QEFF_ANIM_FILE_NAME_MAX + 1] = "";
  Node* world = nullptr;  // receives created lights, sound nodes and added roots
  int copy_trees = 0;
  int enabled = 1;
  int loaded = 0;
  Animation* table = nullptr;  // entry 0 a placeholder
  int count = 0;
  AnimMessage* messages = nullptr;
  int message_count = 0;
  // The viewer and the runner's budget as the file's global block gave them.
  AnimGlobalBlock global{};
  // The runner's trigger-test counter, 1..10: the next restarted countdown.
  int trigger_counter = 1;
  int end_immediately = 0;  // ends skip their delay (qEffAnimEndAll)
  int display_level = 0;
};
extern QEffAnimState qEffAnim;

// Frees whatever is loaded and clears the state (qEffInit).
void qEffAnimResetState();

// A copy of a root's tree for a record of its own, and its deletion.
Node* qEffAnimCopyTree(Node* root);
void qEffAnimDeleteTree(Node* root);
