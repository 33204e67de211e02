// The Keys tab's function pages at scale 1.5, on the suite's 1920 x 1080 display.

#include "tests/e2e/keys_tab_pages.h"

namespace tavrik::test {
namespace {

INSTANTIATE_TEST_SUITE_P(Scale1_5, KeysTabPagesTest, KeysTabLanguages(), KeysTabLanguageName);

}  // namespace
}  // namespace tavrik::test
