// Diagnostics: echoing lines, counting, printing and dumping nodes.
#include <cstdio>

#include "qClass/kwList.h"
#include "qInterp/qInterpKeywords.h"
#include "qInterp/qInterpKwHandlers.h"

// Reports on the node lists and the interpreter's current node. The handlers are short calls into
// the list code or the interpreter, except the prefix count, which runs its own search. The
// verbose flag is the one setting kept here, in the shared qInterpKeywordState.
void qInterpKwCountCameraNodes(CQInterp& in, const char*) {
  in.Printf("# of nodes in camera list = %d\n", kwListCount(KW_LIST_CAMERAS));
}

void qInterpKwCountUsedNodes(CQInterp& in, const char*) {
  in.Printf("# of nodes in used list = %d\n", kwListCount(KW_LIST_ALL));
}

void qInterpKwEcho(CQInterp& in, const char*) {
  in.EchoTokens();
}

void qInterpKwEchoLower(CQInterp& in, const char*) {
  in.EchoTokens();
}

void qInterpKwNodeDump(CQInterp& in, const char*) {
  in.DumpNode(in.current_node);
}

void qInterpKwPrintNodeCount(CQInterp& in, const char*) {
  const char* prefix = in.NextArg();
  if (!prefix) prefix = "";  // a null text would go on with an earlier search
  int count = 0;
  // The search keeps its place between calls. This call's result is not counted; the total is the
  // number of null-text calls that return a match.
  kwListFindPrefix(prefix, KW_LIST_ALL);
  while (kwListFindPrefix(nullptr, KW_LIST_ALL)) ++count;
  std::printf("Node count for %s = %d\n", prefix, count);
}

void qInterpKwPrintTree(CQInterp& in, const char*) {
  if (!in.current_node)
    in.ReportError("No current node\n");
  else
    in.PrintTree(in.current_node, 2);
}

void qInterpKwPrintUsedNodes(CQInterp&, const char*) {
  kwListPrint(KW_LIST_ALL);
}

void qInterpKwVerbose(CQInterp& in, const char*) {
  qInterpKeywordState.verbose = in.NextArgBool(0);
}
