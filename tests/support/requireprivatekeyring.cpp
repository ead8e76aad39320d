// Linked into every test program that writes to the credential store: before any test runs, the
// program fails unless its keyring is the private one.

#include "tests/support/privatekeyring.h"

#include <gtest/gtest.h>

namespace {

class PrivateKeyringRequired : public ::testing::Environment {
public:
    void SetUp() override {
        if (!onPrivateKeyringBus())
            GTEST_FAIL() << "These tests write to the credential store, so they run only in the "
                            "private keyring session of scripts/with-secret-service.sh, for "
                            "example: bash scripts/with-secret-service.sh ctest --preset default. "
                            "Here they would change the passwords in your own keyring.";
    }
};

[[maybe_unused]] const ::testing::Environment* const kPrivateKeyringRequired =
    ::testing::AddGlobalTestEnvironment(new PrivateKeyringRequired);

} // namespace
