// Compiled into every test and benchmark program that uses the view tree
// (view_tree/CMakeLists.txt): the program's UI context, installed before `main` runs. Like the
// main thread's reactive registries it is left to the process exit, since state in it may hold
// objects of other modules whose own statics are destroyed in an order that nothing controls,
// and a process may end (a death test's child) while a test's context is installed over it.
#include <new>

#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::canvas {
namespace {

// Made in static storage and never destroyed.
alignas(InstalledUiContext) unsigned char program_context[sizeof(InstalledUiContext)];
[[maybe_unused]] const bool INSTALLED = (new (program_context) InstalledUiContext, true);

}  // namespace
}  // namespace zelkor::canvas
