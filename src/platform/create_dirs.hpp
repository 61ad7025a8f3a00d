// Creating a directory together with its missing parents.
#pragma once

#include <string>

#include "platform/error.hpp"

namespace morvel {

// Makes sure `path` names a directory, creating missing parents first, each
// with mode 0777 (less the umask). An empty path is done without a system
// call. Fails with the operating-system error unless the path ends up
// naming a directory (or a symbolic link to one) anyway.
Status create_dirs(const std::string& path);

}  // namespace morvel
