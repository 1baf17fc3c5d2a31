// Scene queries over a world's partition: the ground altitude under a point
// or many points, what a segment or many segments hit, and which marked
// nodes lie near a point. They walk the cells the query reaches and the
// world's direct children, descend with the nodes' transforms on the matrix
// stack and leave the polygon tests to the model library (KWModelLibrary).
// Main thread only: the queries share module state, so none may start from
// inside another's model test.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

struct Material;

enum { KW_MAX_HITS = 32, KW_MAX_QUERY_POINTS = 24, KW_MAX_QUERY_SEGMENTS = 12 };

struct KWHit {
  Vec3 normal;
  Vec3 point;           // world space
  uint8_t zone_set[4];  // count (0..3), then up to three zone numbers
  uint32_t aux;         // proximity hits: the squared gap (float bits)
  int32_t polygon_attr;  // the hit material's soil value; 0 without one and for proximity hits
  Node* node;
  Material* material;  // the hit polygon's, null for box and proximity hits
};

// Entries beyond count are not cleared.
struct KWHitList {
  int32_t count;
  KWHit hits[KW_MAX_HITS];
};

// Zone culling: 0 off; 1 a camera with a zone set of its own uses it, the
// others take the ground's under them; other values always the ground's.
// 1 at start; the game writes it around its views and screens.
extern int32_t kwZoneMode;

// Results: 0 something found, 1 nothing, 5 a null world or world record
// (reported), 3 a class inside a tested subtree that cannot be tested
// (reported; the query goes on with the siblings).

// Every altitude surface under (x, z), each as a hit; y is not used.
int kwDIAltitude(Node* world, KWHitList* hits, float x, float y, float z);
// The highest altitude hit at or below the point as the only entry (a
// single hit above it is still given); count 0, and the first entry's zone
// set empty, when there is none. 0.
int kwDIAltitudeBelow(Node* world, const Vec3* point, KWHitList* hits);
// Altitudes under up to KW_MAX_QUERY_POINTS points, one list per point;
// more are reported and cut. A hit is kept when its height is not above the
// point's y plus arg. 0.
int kwDIAltitudeMulti(Node* world, Vec3* points, int count, int arg, KWHitList lists[]);
// The hits of a segment on intersection surfaces.
int kwDISegment(Node* world, KWHitList* hits, float sx, float sy, float sz, float ex, float ey, float ez);
// kwDISegment, then count holds the index of the hit nearest the start (the
// first of equal ones), as the callers read it; 1 when nothing was hit.
int kwDISegmentNearest(Node* world, const Vec3* start, const Vec3* end, KWHitList* hits);
// Up to KW_MAX_QUERY_SEGMENTS segments given as start and end points
// (count points, even; more than KW_MAX_QUERY_POINTS are reported and cut),
// one list per segment.
int kwDISegmentMulti(Node* world, Vec3* points, int count, KWHitList lists[]);
// The active nodes marked proximity (and named with the prefix, when one is
// given) near the point: with use_distance, those whose box's sphere comes
// within radius; without, every one of the visited cells. With sight_test,
// a node marked proximity_sight_test hidden behind an intersection surface
// is left out.
int kwDIProximity(Node* world, const Vec3* point, const char* prefix, float radius, int use_distance, int sight_test,
                  KWHitList* hits);
// Segment queries stop at their first hit (0 at start).
void kwDISetFirstHitOnly(int on);
// The next segment query skips nodes with any of these flag bits; reset to
// 0 at the end of every segment query.
void kwDISetSkipFlags(int mask);

// Per-node steps, used recursively: siblings is the number of nodes tested
// beside this one (1 for an only child, whose parent's box test covered it).
int kwDIAltitudeNode(Node* node, int siblings);
int kwDISegmentNode(Node* node, int siblings);
int kwDISegmentChildren(Node* world);
int kwDIProximityNode(Node* node);
// Box pre-tests under the matrix-stack top: 1 when the vertical line through
// the query point meets the node's box in x and z; when the segment's box
// overlaps it (and, for an intersect_bbox node, a face is crossed); for the
// points, active entries outside it are cleared and 1 means some are left.
int kwDIVerticalLineHitsBox(Node* node);
int kwDISegmentBoxTest(Node* node);
int kwDIPointsInBox(Node* node, uint8_t* active);
