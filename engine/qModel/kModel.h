// The model library: the Model3D pool and the drawing state the model
// drawing reads.
#pragma once

// Among the engine module initialisers: sets every drawing default and
// chooses the software draw routine; 0.
int kModInit();
// In the engine shutdown; 0.
int kModShutdown();

// ---- View set-up ----

struct Camera;

// The camera's six inward frustum normals in camera space, in plane-bit
// order (left, right, top, bottom, near, far); the camera set-up calls it
// when a field of view or zoom changed.
void kModSetFrustum(Camera* camera);
// The same normals turned into world space by the camera's matrix; every
// camera set-up, once the matrix is known.
void kModTransformFrustum(Camera* camera);

// ---- Lights and fog ----

struct Node;
struct Light;
struct Vec3;

// The rendered world's light nodes and their records; once per render of a
// world, before any model of it is drawn.
void kModLightSetup(Node** nodes, Light** records, int count);
// The fog of the drawing state, from the world update.
void kModSetFogEnable(int on);
void kModSetFogLinear(int on);  // 0: exponential
void kModSetFogColor(const Vec3* colour);
void kModSetFogNear(float distance);
void kModSetFogFar(float distance);
void kModSetFogTop(float height);
void kModSetFogBottom(float height);
void kModSetFogDensity(float density);
// The stored fog colour to the software renderer's fog ramp.
void kModApplyFogColor();
