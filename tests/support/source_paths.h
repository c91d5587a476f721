#pragma once
// Where the tests find the source tree's reference data (data/) and their own files
// (tests/: fixtures, peers' scripts, recorded replies). Tests may read them; the program
// never does. The folders are compiled into one small library only, so the test programs
// themselves do not change with the folder a clone sits in (and compile once for all).
#include <QString>

namespace zvktest {

// data/ of the source tree, then a path inside it: sourceData("/dxfile.dat").
QString sourceData(const char *inside = "");
// tests/ of the source tree, then a path inside it: testsPath("/services/http_peer.py").
QString testsPath(const char *inside = "");

} // namespace zvktest
