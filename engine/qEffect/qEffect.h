// Effects and animation: effect instances, compiled animations and their
// runner, triggers and saved activations.
#pragma once

// Among the engine module initialisers: clears the effect and animation
// state; 0.
int qEffInit();
// In the engine shutdown; 0.
int qEffShutdown();

struct Node;
struct Vec3;

// At mission set-up, after the world is built: binds each entry of the
// effects file (a reader file) to its template subtree: 0, or -1 when the
// file cannot be read. An entry that is no list, lacks "NAME" or has a map
// that is no name is reported and skipped. Instances are linked under
// `parent`; `camera` scales them by distance. A second call while loaded
// does nothing.
int qEffLoadEffects(Node* parent, Node* camera, const char* file_name);
// Frees the reader tree, the records and every instance record, running or
// pooled (not their nodes: the scene has been emptied first).
void qEffFreeEffects();
// The index of the first loaded effect of exactly that name, or -1.
int qEffFindEffect(const char* name);
// Spawns an instance at the world position; an index outside the table is
// ignored.
void qEffSpawnEffect(int index, const Vec3& position);
// Script "AnimSetDebugFrame": marks the next frame for the animation
// runner's debugging.
void qEffAnimSetDebugFrame();
