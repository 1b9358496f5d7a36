// Runs the program's tests against one back-office process, started before the first test.

#include "backoffice_test.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The one process used by every test. It is created in SetUp and released in TearDown, so
// sharedBackoffice() only works between the two.
std::unique_ptr<BackofficeProcess> shared;

class SharedBackofficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        shared = std::make_unique<BackofficeProcess>();
        // The process output is attached, so a failed start shows why.
        ASSERT_TRUE(shared->started()) << "the back office did not start: " << shared->output().toStdString();
    }
    void TearDown() override
    {
        // Shutting down must return 0; the output is attached when it does not.
        EXPECT_EQ(shared->terminate(), 0) << shared->output().toStdString();
        shared.reset();
    }
};

} // namespace

BackofficeProcess& sharedBackoffice() { return *shared; }

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SharedBackofficeEnvironment);
    return RUN_ALL_TESTS();
}
