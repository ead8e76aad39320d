#pragma once

// The credential store's jobs in flight. A keyring may answer after any wait, for instance once the
// user has dealt with its unlock prompt, and it then calls back into the job: so a job lives until
// it has finished, whatever its starter did meanwhile, and deletes itself after that.

#include <chrono>

namespace QKeychain {
class Job;
}

// Starts `job`, made on the heap without a parent; from now on the job owns itself.
void startCredentialJob(QKeychain::Job* job);

// Runs the event loop until every job started so far has finished, at most `timeLimit`; true when
// none is left. Finished jobs are deleted before it returns.
bool finishCredentialJobs(std::chrono::milliseconds timeLimit);

// For the end of main(): gives unfinished jobs about 3 s, so that a forget that the keyring has not
// answered yet is not cut off by the exit. Declared after the application object.
class CredentialJobsAtExit {
public:
    CredentialJobsAtExit() = default;
    ~CredentialJobsAtExit();
    CredentialJobsAtExit(const CredentialJobsAtExit&) = delete;
    CredentialJobsAtExit& operator=(const CredentialJobsAtExit&) = delete;
};
