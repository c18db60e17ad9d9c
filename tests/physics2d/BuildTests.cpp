/*
 * Has an empty body, so it passes once the test binary links.
 */
#include <gtest/gtest.h>
TEST(Physics2DBuild, Links) {}
