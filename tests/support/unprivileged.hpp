// Root ignores permission bits, so permission tests run their step in a
// child process that has dropped to user and group 65534 first.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace morvel::test {

// Runs `step` in such a child and returns the text it produced, or
// std::nullopt when the child could not drop its privileges.
std::optional<std::string> run_unprivileged(const std::function<std::string()>& step);

}  // namespace morvel::test
