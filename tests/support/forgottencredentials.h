#pragma once

#include "tests/support/settledcredentials.h"

#include <gtest/gtest.h>

// The program reads its one credential-store entry at start: every test holding this starts and
// ends with nothing remembered. CTest runs the programs that use the entry one at a time.
class ForgottenCredentials {
public:
    ForgottenCredentials() { forget(); }
    ~ForgottenCredentials() { forget(); }
    ForgottenCredentials(const ForgottenCredentials&) = delete;
    ForgottenCredentials& operator=(const ForgottenCredentials&) = delete;

private:
    static void forget() {
        forgetCredentials();
        if (!finishCredentialJobs(kCredentialStoreAnswers))
            ADD_FAILURE() << "the credential store did not answer";
    }
};
