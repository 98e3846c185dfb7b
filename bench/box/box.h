// The appliance box: private mount, IPC and network namespaces in which the
// real binaries find the appliance's paths (/var, /dev/ttyMU1a..h, /dev/log),
// its loopback ports and its shared-memory keys, without touching the host.
#pragma once

#include <string>

namespace box {

struct Options {
  // Tests get a network of their own (only loopback, brought up); the demo
  // keeps the host's network so that a browser can reach it.
  bool private_network = true;
};

// Enters the box: new mount and IPC namespaces (and network, per options),
// a tmpfs on /var and a /dev of the box's own holding the host's basic
// devices and pseudo-terminals. As a normal user an unprivileged user
// namespace is entered first. Must be called while the process has one
// thread. Returns "" on success, else one line saying why the box cannot be
// made. Calling it again once inside does nothing.
std::string enter(const Options& options = {});

// True once enter() succeeded in this process (or an ancestor's box is
// inherited, announced by the environment variable APPLIANCE_BOX).
bool inside();

// Makes /var hold exactly a copy of the tree at fixture_dir (an empty path
// gives an empty /var), plus the directories run, config and log; removes
// the modem device links and every System V shared-memory segment. Only
// inside the box. Returns "" or what failed.
std::string reset(const std::string& fixture_dir);

// Copies the contents of src into dst (directories, files, symbolic links).
std::string copy_tree(const std::string& src, const std::string& dst);

}  // namespace box
