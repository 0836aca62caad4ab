// HelpLayout.h - the order of --help: the options in groups, each group's
// options in the order a reader looks for them.
#pragma once

namespace CLI {
class App;
}

namespace zorkrn_migrate {

// Puts each option of iApp into its group and gives iApp the formatter
// that prints the groups in order, without CLI11's lists of the options an
// option excludes or needs (the usage errors name those).
void ArrangeHelp(CLI::App& ioApp);

}  // namespace zorkrn_migrate
