// The engine keywords: which keyword a token runs, the argument and class
// checks, scene and model building through scripts, and what the
// interpreter forgets when the nodes it holds go.
#include <cmath>
#include <cstring>

#include "keyword_fixture.h"
#include "qClass/kwCamera.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwLOD.h"
#include "qClass/kwObject3D.h"
#include "qClass/kwWindow.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qMath/qMath.h"

namespace {

// The captured text is streamed so that a failed check shows what was really printed, not just
// "false". It is expanded a second time on failure, so pass an expression without side effects.
#define EXPECT_HAS(text, part) EXPECT_TRUE(Contains(text, part)) << (text)
#define EXPECT_LACKS(text, part) EXPECT_FALSE(Contains(text, part)) << (text)

// What the matcher gives for a token: the keyword's name, "(silent)" or "(miss)".
std::string Match(const char* token) {
  // k is read only in the Keyword case, so the matcher has to set it whenever it returns Keyword.
  const QInterpKeyword* k = nullptr;
  switch (qInterpMatchKeyword(token, &k)) {
    case QInterpMatch::Keyword: return k->name;
    case QInterpMatch::Silent: return "(silent)";
    case QInterpMatch::Miss: return "(miss)";
  }
  // Reached only for a result outside the three cases. No row of the table expects an empty
  // string, so such a result fails the comparison.
  return "";
}

// Match hands over nothing but the token, so a plain TEST will do, with no interpreter or scene.
// Rows come in near pairs: one token that just matches beside one that just misses, such as
// CameraSetRot and CameraSetRo. Keep both sides when a keyword's rule changes.
TEST(InterpKeywordMatch, TokensRunTheFirstKeywordOfTheirGroupByItsRule) {
  // want is the full name of the matched keyword, not the token: CameraSetTransl expects
  // CameraSetTranslate, and AddChildren expects AddChild.
  struct Case {
    const char* token;
    const char* want;
  } cases[] = {
      // A token that begins with a keyword runs it.
      {"AddChild", "AddChild"},
      {"AddChildren", "AddChild"},
      {"CameraSetActive", "CameraSetActive"},
      {"CameraSetActiveNow", "CameraSetActive"},
      {"AddChil", "(miss)"},
      // Exact keywords take nothing appended.
      {"NodeDump", "NodeDump"},
      {"NodeDumpX", "(miss)"},
      {"CameraGetTranslateX", "(miss)"},
      {"Object3DGetTranslate", "Object3DGetTranslate"},
      {"Object3DGetTranslates", "(miss)"},
      {"PrintTreeX", "(miss)"},
      {"VideoSetDitherX", "(miss)"},
      {"LightSetSaturatedX", "(miss)"},
      {"WindowBufferX", "(miss)"},
      {"WorldSetFogRange", "WorldSetFogRange"},
      {"WorldSetFogRangeNear", "WorldSetFogRangeNear"},
      {"WorldSetFogRangeFar", "WorldSetFogRangeFar"},
      {"WorldSetFogRangeX", "(miss)"},
      {"CameraSetNearFarClip", "CameraSetNearFarClip"},
      {"CameraSetNearClip", "CameraSetNearClip"},
      {"CameraSetNearClips", "(miss)"},
      // Keywords matched on their first characters only.
      {"CameraSetRot", "CameraSetRotate"},
      {"CameraSetRo", "(miss)"},
      {"CameraSetTransl", "CameraSetTranslate"},
      {"CameraSetTrans", "(miss)"},
      {"CountCameraNod", "CountCameraNodes"},
      {"Object3DSetTextureWorldTexturesPerMet", "Object3DSetTextureWorldTexturesPerMeter"},
      {"SetPerspectiveInvers", "SetPerspectiveInverseZTolerance"},
      // A longer keyword that begins with a shorter one stands first.
      {"CameraSetHorizonXZ", "CameraSetHorizonXZ"},
      {"CameraSetHorizon", "CameraSetHorizon"},
      {"Object3DSetOpacityIsSet", "Object3DSetOpacityIsSet"},
      {"Object3DSetOpacity", "Object3DSetOpacity"},
      {"Object3DSetScrollAlways", "Object3DSetScrollAlways"},
      {"Object3DSetScroll", "Object3DSetScroll"},
      {"WorldPartitionInclusionTolerance", "WorldPartitionInclusionTolerance"},
      {"WorldPartitionMaxDECFeatureCount", "WorldPartitionMaxDECFeatureCount"},
      {"WorldPartition", "WorldPartition"},
      {"FindNodes", "FindNode"},
      {"CameraSetDynamicLOD", "CameraSetDynamicLOD"},
      {"DeleteChild", "DeleteChild"},
      {"DeleteTree", "DeleteTree"},
      {"FindSubNode", "FindSubNode"},
      {"KelvoReadQBDFile", "KelvoReadQBDFile"},
      {"KelvoWriteQBDFiles", "KelvoWriteQBDFile"},
      {"NodeSetLighting", "NodeSetLighting"},
      {"WriteTextureSetType", "WriteTextureSetType"},
      {"WriteTextureSetMap", "WriteTextureSetMap"},
      {"CameraSetObjectHSETests", "CameraSetObjectHSETest"},
      // Letter case counts; e and m have groups of their own.
      {"camerasetactive", "(miss)"},
      {"NODEDUMP", "(miss)"},
      {"Echo", "Echo"},
      {"echo", "echo"},
      {"eCHO", "(miss)"},
      {"mAtlNew", "(miss)"},
      // I is silent; a SEQ word is compared with the SEQ keywords only.
      {"Ignored", "(silent)"},
      {"I", "(silent)"},
      {"ignored", "(miss)"},
      {"SEQNew", "SEQNew"},
      {"SEQAddChildren", "SEQAddChild"},
      {"SEQSetPause", "SEQSetPause"},
      {"SEQSetPaused", "(silent)"},
      {"SEQBogus", "(silent)"},
      {"SeqNew", "(miss)"},
      {"SetLandmark", "SetLandmark"},
      // Groups that do not exist.
      {"Zebra", "(miss)"},
      {"1Camera", "(miss)"},
      {"", "(miss)"},
  };
  // The comparison is by content, since Match returns a std::string. The token is added to the
  // message because all rows fail on this same line.
  for (const Case& c : cases) EXPECT_EQ(Match(c.token), c.want) << c.token;
}

TEST_F(KeywordTest, AKnownKeywordCountsNoMissAndAnUnknownOneIsABadCommand) {
  // Only the first line is an unknown command. Ignore begins with the silent I, SEQUnknown is
  // silent as an unmatched SEQ word, and CameraSetActiveNow runs CameraSetActive by its beginning.
  Run("NodeDumpX\nNodeDump\nIgnore me\nSEQUnknown 1\nCameraSetActiveNow on\n");
  EXPECT_HAS(g_printed, "BadCommand (NodeDumpX)");
  // The closing parenthesis matters: "(NodeDump)" is not found inside "(NodeDumpX)", so the report
  // expected above does not trip this check. NodeDump may still print that it has no node to dump.
  EXPECT_LACKS(g_printed, "BadCommand (NodeDump)");
  EXPECT_LACKS(g_printed, "Ignore");
  EXPECT_LACKS(g_printed, "SEQUnknown");
  EXPECT_LACKS(g_printed, "CameraSetActiveNow");
}

TEST_F(KeywordTest, AScriptBuildsAWorldWithACameraWindowDisplayAndLight) {
  // Order counts here. Each keyword that makes a node leaves it current, and the lines after it
  // act on that node. After the light is set up, FindNode has to make world1 current again before
  // WorldAddLight can attach sun to it.
  Run("NewWorld world1\n"
      "WorldOrigin -1000 1000\nWorldExtents 2000 -2000\nWorldPartition 500 -500\n"
      "WorldSetFogColor 0.5 0.5 0.5\nWorldSetFogRange 100 900\nWorldSetFogState linear\n"
      "LightNew sun\nLightSetColor 1 0.5 0.25\nLightSetRanges 10 20\nLightSetOrientation 90 0 0\n"
      "FindNode world1\nWorldAddLight sun\n"
      "NewWindow window1\nWindowResolution 640 480\nWindowOrigin 8 16\n"
      "NewDisplay display\nDisplayResolution 640 480\nDisplaySetClearColor 0 0 1\n"
      "NewCamera camera1\nCameraSetWorld world1\nCameraSetWindow window1\n"
      "CameraSetTranslate 1 2 3\nCameraSetRot 0.1 0.2 0.3\nCameraSetFOV 90 60\n"
      "CameraSetNearFarClip 1 1000\nCameraSetFarClip 2000\nCameraSetNearClip 2\n");
  // Empty output means that no line was a bad command and no class or argument check reported
  // anything.
  EXPECT_EQ(g_printed, "");
  Node* world = Find("world1");
  Node* camera = Find("camera1");
  Node* window = Find("window1");
  // Fatal, because the lines below dereference these nodes.
  ASSERT_TRUE(world && camera && window && Find("display") && Find("sun"));
  EXPECT_EQ(world->class_type, KW_CLASS_WORLD);
  auto* w = static_cast<World*>(world->class_data);
  // The extent of 2000 split into cells of 500 gives 2000 / 500 = 4 columns.
  EXPECT_EQ(w->columns, 4);
  EXPECT_EQ(w->fog_state, 1);
  EXPECT_FLOAT_EQ(w->fog_far, 900);
  EXPECT_EQ(w->light_count, 1);
  auto* c = static_cast<Camera*>(camera->class_data);
  // The camera refers to the nodes themselves, not to their World and Window data.
  EXPECT_EQ(c->world, world);
  EXPECT_EQ(c->window, window);
  EXPECT_FLOAT_EQ(c->translate.z, 3);
  // The script wrote CameraSetRot, which reaches CameraSetRotate by its first characters. The
  // angles are stored as given, without the conversion that the field of view gets.
  EXPECT_FLOAT_EQ(c->rotate.y, 0.2f);
  // The field of view is given in degrees and kept in radians: 90 becomes pi / 2. The conversion
  // rounds, hence the tolerance.
  EXPECT_NEAR(c->base_fov[0], kQMthPi / 2, 1e-5);
  // CameraSetNearFarClip first set 1 and 1000. The two later keywords each replace one end and
  // must leave the other alone, which ends at 2 and 2000.
  EXPECT_FLOAT_EQ(c->near_clip, 2);
  EXPECT_FLOAT_EQ(c->far_clip, 2000);
  auto* win = static_cast<Window*>(window->class_data);
  EXPECT_EQ(win->width, 640);
  EXPECT_EQ(win->origin_y, 16);
  auto* light = static_cast<Light*>(Find("sun")->class_data);
  EXPECT_FLOAT_EQ(light->colour.z, 0.25f);
  // Light orientation is converted from degrees too, unlike the camera's rotation.
  EXPECT_NEAR(light->orientation.x, kQMthPi / 2, 1e-5);
  // The camera was made last, and naming a world and a window for it did not make either of them
  // current.
  EXPECT_EQ(in.current_node, camera);
}

TEST_F(KeywordTest, ChecksReportTheClassOrArgumentCountAndChangeNothing) {
  // WorldSetFogRangeNear meets the camera, which is current because it was made last. Once world1
  // is current, the range with one argument is refused, the one with three is accepted, and
  // WindowBuffer fails on the world's class.
  Run("NewWorld world1\nWorldSetFogRange 100 900\nNewCamera camera1\n"
      "WorldSetFogRangeNear 5\n"
      "FindNode world1\nWorldSetFogRange 7\nWorldSetFogRange 10 20 30\n"
      "WindowBuffer 1\n");
  EXPECT_HAS(g_printed, "Interp: keyword [WorldSetFogRangeNear] has node [camera1] of class=1, expected=2");
  EXPECT_HAS(g_printed, "Interp: keyword [WorldSetFogRange] requires (2) args, found (1) args");
  EXPECT_HAS(g_printed, "Interp: keyword [WindowBuffer] has node [world1] of class=2, expected=3");
  // One entry for each refused keyword, in script order. The accepted WorldSetFogRange lines add
  // none, so the name stands here once although it ran three times.
  EXPECT_EQ(in.errors, (std::vector<std::string>{"WorldSetFogRangeNear", "WorldSetFogRange", "WindowBuffer"}));
  auto* w = static_cast<World*>(Find("world1")->class_data);
  EXPECT_FLOAT_EQ(w->fog_near, 10);  // extra arguments are allowed
  EXPECT_FLOAT_EQ(w->fog_far, 20);
  g_printed.clear();
  in.current_node = nullptr;
  // Called directly to separate the two needs: asking for a class fails when there is no current
  // node, while a class of 0 asks for none and passes with the same null node.
  EXPECT_FALSE(in.CheckArgs(0, KW_CLASS_WORLD, nullptr));
  EXPECT_HAS(g_printed, "has NULL node to work with");
  EXPECT_TRUE(in.CheckArgs(0, 0, nullptr));
}

TEST_F(KeywordTest, FourVerticesMakeOnePolygonWithTheMaterialBuiltSoFar) {
  // The material comes first because a polygon takes the one built so far. ModelNew makes both the
  // node box and its model, so no NewObject3D is needed.
  Run("MatlNew\nMatlFaceColor 255 0 0\n"
      "ModelNew box\n"
      "ModelPolygonBegin\n"
      "ModelPolygonVertex 0 0 0\nModelPolygonVertex 1 0 0\nModelPolygonVertex 1 1 0\nModelPolygonVertex 0 1 0\n"
      "ModelPolygonEnd\n");
  EXPECT_EQ(g_printed, "");
  Node* box = Find("box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->class_type, KW_CLASS_OBJECT3D);
  Model3D* model = box->graphics_data;
  ASSERT_NE(model, nullptr);
  // Fatal, since polygons[0] is read next.
  ASSERT_EQ(model->polygons.size(), 1u);
  EXPECT_EQ(model->polygons[0].vertex_indices.size(), 4u);
  ASSERT_NE(model->polygons[0].material, nullptr);
  // Colour components keep the script's 0 to 255 scale and are not reduced to 0 to 1.
  EXPECT_FLOAT_EQ(model->polygons[0].material->r, 255);
  EXPECT_EQ(model->polygons[0].material->flags & KMOD_MATL_TEXTURED, 0);
  // ModelNew was given no kind, and polygons are what it falls back to.
  EXPECT_EQ(model->kind, KMOD_KIND_POLYGONS);
}

TEST_F(KeywordTest, AnUnregisteredTextureClearsTheTexturedFlag) {
  // TextureAdd registered rock beforehand, which is why MatlTexture can find it.
  Run("TextureAdd rock\nMatlNew\nMatlTexture rock\n");
  // A reference into the interpreter's build state, so the checks after the second script see its
  // changes without fetching the material again.
  Material& m = in.build_state->material;
  EXPECT_NE(m.flags & KMOD_MATL_TEXTURED, 0);
  EXPECT_NE(m.texture, nullptr);
  Run("MatlTexture nothing_by_this_name\n");
  // Flag and pointer have to go together. If the unknown name left them as they were, later
  // polygons would still be given rock.
  EXPECT_EQ(m.flags & KMOD_MATL_TEXTURED, 0);
  EXPECT_EQ(m.texture, nullptr);
}

TEST_F(KeywordTest, ASoilNamesTheTableEntryAndAnUnknownOneIsRefused) {
  Material& m = in.build_state->material;
  Run("MatlNew\nMatlSoil Water\n");
  // The name is turned into its index in the soil table, where Water is entry 1.
  EXPECT_EQ(m.soil, 1);
  in.errors.clear();
  Run("MatlSoil nothing_by_this_name\n");
  EXPECT_EQ(in.errors, std::vector<std::string>{"MatlSoil"});
  // A refused soil leaves the earlier choice in place, whereas an unknown texture name clears the
  // texture. Only MatlNew below brings the soil back to 0.
  EXPECT_EQ(m.soil, 1);
  Run("MatlNew\n");
  EXPECT_EQ(m.soil, 0);
}

TEST_F(KeywordTest, AnEleventhVertexOrTexturePairIsRefusedWithAReport) {
  std::string script = "ModelNew disc\nModelPolygonBegin\n";
  for (int i = 0; i < 11; ++i) {
    // Eleven points spread evenly round the unit circle, so all corners differ. The last, i = 10,
    // lies at about 5.71 radians and is the one refused.
    float a = 6.2831853f * static_cast<float>(i) / 11.0f;
    script += "ModelPolygonVertex " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
    script += "ModelPolygonUV 0.5 0.5\n";
  }
  script += "ModelPolygonEnd\n";
  Run(script);
  EXPECT_HAS(g_printed, "a polygon holds at most 10 vertices");
  EXPECT_HAS(g_printed, "a polygon holds at most 10 texture coordinate pairs");
  // ModelPolygonEnd leaves the counts standing, so they can still be read after the polygon is
  // closed.
  EXPECT_EQ(in.build_state->vertex_count, 10);
  EXPECT_EQ(in.build_state->uv_count, 10);
  Model3D* model = Find("disc")->graphics_data;
  // The refusal drops only the extra vertex: the polygon is still made, from the first ten.
  ASSERT_EQ(model->polygons.size(), 1u);
  EXPECT_EQ(model->polygons[0].vertex_indices.size(), 10u);
}

TEST_F(KeywordTest, KeywordsWithoutTheirModelReportAndDoNothing) {
  struct Case {
    const char* script;
    const char* keyword;
  } cases[] = {
      {"ModelPolygonBegin\nModelPolygonVertex 0 0 0\nModelPolygonEnd\n", "ModelPolygonEnd"},
      {"NewObject3D bare\nObject3DSetFacade\n", "Object3DSetFacade"},
      {"NewObject3D bare\nObject3DSetColor 3\n", "Object3DSetColor"},
      {"Object3DSetPoints\n", "Object3DSetPoints"},
      {"CycleTextureSetSpeed 3\n", "CycleTextureSetSpeed"},
      {"CycleTextureSetLooping on\n", "CycleTextureSetLooping"},
      {"CycleTextureSetMap rock\n", "CycleTextureSetMap"},
  };
  // Each row starts with no current node and empty reports, so the single expected error belongs
  // to that row. In the first row Begin and Vertex are accepted without a model, and only End
  // complains.
  for (const Case& c : cases) {
    in.current_node = nullptr;
    in.errors.clear();
    g_printed.clear();
    Run(c.script);
    EXPECT_EQ(in.errors, std::vector<std::string>{c.keyword}) << c.script;
    EXPECT_HAS(g_printed, c.keyword);
  }
  // The rows that make a bare node must not give it a model along the way.
  EXPECT_EQ(kModGetModel3DCount(), 0);
}

TEST_F(KeywordTest, ArgumentsKeepTheirOwnExpansionWhenALaterOneHoldsAMacro) {
  in.SetMacro("NAME", "tower");
  in.SetMacro("KIND", "Facade");
  in.SetMacro("CHILD", "frame1");
  in.SetMacro("INDEX", "0");
  // Two arguments of one line are macros, so an argument that took on a later one's expansion
  // would show: the node would be called Facade instead of tower, or the child looked up would be
  // 0 instead of frame1.
  Run("NewObject3D frame1\n"
      "ModelNew %NAME% %KIND%\n"
      "SEQNew seq_%NAME%\n"
      "SEQAddChild %CHILD% %INDEX% 2.5\n");
  Node* tower = Find("tower");
  ASSERT_NE(tower, nullptr);
  // The second argument of ModelNew chose the kind, so KIND was expanded as well as NAME.
  EXPECT_EQ(tower->graphics_data->kind, KMOD_KIND_FACADE);
  Node* seq = Find("seq_tower");
  ASSERT_NE(seq, nullptr);
  ASSERT_EQ(seq->child_count, 1);
  EXPECT_EQ(seq->children[0], Find("frame1"));
}

TEST_F(KeywordTest, WhatTheInterpreterHoldsIsForgottenWhenItsNodeGoes) {
  Run("NewCamera cam\nFreeNode cam\n");
  // The freed camera was the current node. Keeping the pointer would let the next keyword work on
  // a freed record.
  EXPECT_EQ(in.current_node, nullptr);
  EXPECT_EQ(Find("cam"), nullptr);

  Run("ModelNew box\nCycleTextureSetOn 2\n");
  // Both must be set at this point, or the null checks after the deletion would prove nothing.
  ASSERT_NE(in.build_state->model, nullptr);
  ASSERT_NE(qInterpKeywordState.cycle_model, nullptr);
  // Called directly, not through a keyword, so the interpreter has to drop its pointers whoever
  // deletes the nodes.
  kwDeleteAllNodes();
  EXPECT_EQ(in.current_node, nullptr);
  EXPECT_EQ(in.build_state->model, nullptr);
  EXPECT_EQ(qInterpKeywordState.cycle_model, nullptr);

  // A new node in the freed record is not taken for the old one.
  Run("NewObject3D other\n");
  // With the current node cleared, a remembered model is all that the next script could work on,
  // and both keywords must find none.
  in.current_node = nullptr;
  g_printed.clear();
  Run("ModelPolygonBegin\nModelPolygonVertex 0 0 0\nModelPolygonEnd\nCycleTextureSetSpeed 2\n");
  EXPECT_HAS(g_printed, "ModelPolygonEnd: no current model");
  EXPECT_HAS(g_printed, "CycleTextureSetSpeed: no model");
  EXPECT_EQ(Find("other")->graphics_data, nullptr);
}

TEST_F(KeywordTest, FreeNodeOfAnUnknownNameAndLODSetRangeOnAnotherClassChangeNothing) {
  Run("NewObject3D keep\nFreeNode nobody\n");
  EXPECT_HAS(g_printed, "FreeNode nobody");
  EXPECT_NE(Find("keep"), nullptr);
  EXPECT_EQ(kwNodeCountInUse(), 1);

  auto* object = static_cast<Object3D*>(Find("keep")->class_data);
  // A copy of the whole record, compared byte by byte below, shows a write to any field and not
  // just to one that was thought of.
  Object3D before = *object;
  g_printed.clear();
  Run("FindNode keep\nLODSetRange 10 20\n");
  EXPECT_HAS(g_printed, "LODSetRange: node [keep] of class=5 is no LOD node");
  EXPECT_EQ(std::memcmp(&before, object, sizeof before), 0);

  Run("NewLOD near\nLODSetRange 10 20\nLODAddChild keep\n");
  auto* lod = static_cast<LOD*>(Find("near")->class_data);
  // Ranges are stored squared: 10 becomes 100 and 20 becomes 400.
  EXPECT_FLOAT_EQ(lod->near_sq, 100);
  EXPECT_FLOAT_EQ(lod->far_sq, 400);
  EXPECT_EQ(Find("near")->child_count, 1);
}

TEST_F(KeywordTest, AnUnclosedConditionInASourcedFileEndsWithThatFile) {
  WriteText("inner.kw", "Echo inner\nifdef UNDEFINED\nEcho skipped\n");
  Run("source inner.kw\nEcho after\n");
  // The exact list shows both halves: skipped never ran, and after did, because the open condition
  // ended with inner.kw and not with the outer script.
  EXPECT_EQ(in.first, (std::vector<std::string>{"Echo|inner", "Echo|after"}));
  EXPECT_HAS(g_printed, "inner.kw(line 2): condition not closed by endif");
  EXPECT_EQ(in.skip_depth, 0);
  // Nor does one left open at the end of a script skip the next line run.
  Run("ifndef UNDEFINED\nEcho kept\nifdef UNDEFINED\n");
  // The same interpreter runs this single line, so a skip left over from the script would swallow
  // it.
  in.ExecuteLine("Echo console");
  EXPECT_EQ(in.first.back(), "Echo|console");
}

TEST_F(KeywordTest, PrintTreeIndentsChildrenAndDumpNodePrintsACamera) {
  Run("NewObject3D root\nNewObject3D a\nNewObject3D b\nNewObject3D c\n"
      "FindNode a\nObject3DAddChild c\nFindNode root\nObject3DAddChild a\nObject3DAddChild b\n");
  g_printed.clear();
  Run("PrintTree\n");
  // Two spaces for the root and two more per level: root 2, a and b 4, c 6. A child's own subtree
  // comes before its next sibling, so c precedes b. No line breaks are printed.
  EXPECT_EQ(g_printed, "  root    a      c    b");
  g_printed.clear();
  Run("NodeDump\n");
  // PrintTree left root current. NodeDump names the node even where it has no dump for its class.
  EXPECT_EQ(g_printed, "node root\nnode not currently dumpable\n");
  g_printed.clear();
  Run("NewCamera eye\nCameraSetTranslate 1 2 3\nNodeDump\n");
  EXPECT_HAS(g_printed, "node eye\nworld = none\nwindow = none\nhorizon = none\nhorizonXZ = none\n"
                                   "translate = 1.0 2.0 3.0\n");
  EXPECT_HAS(g_printed, "\nzone_set = false\n");
  in.current_node = nullptr;
  g_printed.clear();
  Run("NodeDump\nPrintTree\n");
  // Without a current node both keywords report and return, each in its own words.
  EXPECT_EQ(g_printed, "no node to dump\nNo current node\n");
}

TEST_F(KeywordTest, PrintTreeOfAGraphWithSharedChildrenStopsAtItsLineLimit) {
  // Each level shares both children of the next: 2^24 paths.
  std::string script = "NewObject3D n0\n";
  // Level i adds a and b below both nodes of the level before. That is only 1 + 2 * 24 = 49 nodes,
  // well within the pool of 256, while the paths double at each level.
  for (int i = 1; i <= 24; ++i) {
    std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
    script += "NewObject3D " + a + "\nNewObject3D " + b + "\n";
    std::string up_a = i == 1 ? "n0" : "a" + std::to_string(i - 1);
    std::string up_b = i == 1 ? "n0" : "b" + std::to_string(i - 1);
    script += "FindNode " + up_a + "\nObject3DAddChild " + a + "\nObject3DAddChild " + b + "\n";
    // Level 1 has n0 as its only parent, so a second pass would add the same two children to it
    // again.
    if (i > 1) script += "FindNode " + up_b + "\nObject3DAddChild " + a + "\nObject3DAddChild " + b + "\n";
  }
  Run(script);
  ASSERT_EQ(g_printed, "");
  // A static can be used by a lambda that captures nothing. It is zeroed separately because an
  // initialiser would run only once, and a repeated test would start from the old count.
  static int lines;
  lines = 0;
  in.print_callback = [](const char*, va_list) { ++lines; };
  in.PrintTree(Find("n0"), 2);
  // The walk has to end at the limit itself, long before the 16777216 paths to the last level are
  // done.
  EXPECT_EQ(lines, QINTERP_PRINT_TREE_MAX);
}

TEST_F(KeywordTest, CountsAndPrintsGoWhereTheirKeywordsSay) {
  Run("NewCamera cam_a\nNewCamera cam_b\nNewObject3D thing\n"
      "CountCameraNodes\nCountUsedNodes\n"
      "FindNode cam_a\nCameraGetTranslate\nObject3DGetTranslate\n");
  EXPECT_HAS(g_printed, "# of nodes in camera list = 2\n");
  EXPECT_HAS(g_printed, "# of nodes in used list = 3\n");
  EXPECT_HAS(g_printed, "cam_a --> ( 0.00 0.00 0.00 )\n");
  // These messages go to standard output instead of the interpreter's print callback, so g_printed
  // would not show them.
  testing::internal::CaptureStdout();
  Run("PrintNodeCount cam\nFreeNode cam_b\nFreeNode thing\nNewWorld w\nWorldSetFogState fuzzy\n");
  std::string out = testing::internal::GetCapturedStdout();
  // No node is called cam. The count takes in the names that contain it, cam_a and cam_b, and is
  // made before cam_b is freed.
  EXPECT_HAS(out, "Node count for cam = 2\n");
  EXPECT_HAS(out, "Did not understand: fuzzy\n");
  EXPECT_LACKS(out, "Error freeing");
  EXPECT_EQ(Find("cam_b"), nullptr);
  EXPECT_EQ(Find("thing"), nullptr);
}

}  // namespace
