// The Keys tab's function pages at scale 1, on the suite's 1280 x 1024 display.

#include "tests/e2e/keys_tab_pages.h"

namespace tavrik::test {
namespace {

INSTANTIATE_TEST_SUITE_P(Scale1, KeysTabPagesTest, KeysTabLanguages(), KeysTabLanguageName);

}  // namespace
}  // namespace tavrik::test
