// Compiled on its own by the test list, never linked: with one of the DROP_
// macros defined it drops an error, and the compiler must refuse it; with
// none it must compile, so that a refusal can only come from the drop.
#include "platform/error.hpp"

morvel::Status step();
morvel::Result<int> value();

void caller() {
#if defined(DROP_STATUS)
    step();
#elif defined(DROP_RESULT)
    value();
#elif defined(DROP_FAIL)
    morvel::fail_own("dropped");
#endif
    (void)step();  // an explicit discard stays allowed
}
