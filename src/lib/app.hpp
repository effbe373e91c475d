#pragma once
// The application assembly: context, framework, hooks and the event loop.
namespace kova::lib {

// Runs the whole program and returns its exit code. `--automation` (test builds only) lets
// WebKitWebDriver drive the windows.
int run(int argc, char** argv);

}  // namespace kova::lib
