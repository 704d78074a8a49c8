/*
 * Holds the one current watch and never lets that pointer become null.
 */
#include "model/ContactWatch.h"

namespace {

WatchPaneNotBuilt g_notBuilt;
ContactWatch* g_watch = &g_notBuilt;

}  // namespace

ContactWatch& TheContactWatch() { return *g_watch; }

void SetContactWatch(ContactWatch* watch) { g_watch = watch ? watch : &g_notBuilt; }
