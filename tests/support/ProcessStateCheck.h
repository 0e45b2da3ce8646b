#pragma once

namespace testing {
class TestEventListeners;
}

namespace testsupport {

// Watches that each test leaves the process as it found it: the environment,
// the current folder, the files of the test home (the user's settings and
// data), the default locale, the clock, the application's names, and no
// window of the test left on screen. A test that changes one of them is
// named with what it changed, and the run fails.
void WatchProcessState(testing::TestEventListeners &listeners);
// Whether a test left something changed.
bool ProcessStateChanged();

} // namespace testsupport
