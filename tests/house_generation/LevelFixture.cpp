// The shipped levels in a runtime of their own, shared with the house tests.
#include "house_house/HouseLevelFixture.cpp"  // NOLINT(bugprone-suspicious-include)
