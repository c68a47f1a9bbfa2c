// The record layouts, the queue of "missing" records, field sanitising, and the
// signal wiring of the configuration object and its task.
#include <gtest/gtest.h>

#include "BridgeBase.h"
#include "CommonConstants.h"
#include "ExpEngine.h"
#include "SISMessageWriter.h"

#include <QTextStream>

#include <functional>

namespace {

// Points the writer at two strings for the fixture's lifetime.
class MessageWriterTest : public ::testing::Test
{
protected:
    // The writer is a process-wide singleton, so each test points its ordinary records and its
    // error records at two separate strings. TearDown drops any queued missing records before
    // restoring the common streams, so none of them leak into the next test.
    void SetUp() override { SISMessageWriter::instance()->setStreams(&outStream, &errStream); }
    void TearDown() override
    {
        SISMessageWriter::instance()->clearMessages();
        SISMessageWriter::instance()->setStreams(&Common::recordOut(), &Common::recordErr());
    }
    // Comparing as std::string lets gtest print the expected and actual records readably when a
    // case fails.
    std::string out() { return outText.toStdString(); }
    std::string err() { return errText.toStdString(); }
    void reset()
    {
        outText.clear();
        errText.clear();
    }

    QString outText;
    QString errText;
    QTextStream outStream{&outText};
    QTextStream errStream{&errText};
    SISMessageWriter* w = SISMessageWriter::instance();
};

}  // namespace

// Every record goes to the ordinary stream except error records, which go to the error stream;
// this includes the error that outList writes for a list type it does not know.
TEST_F(MessageWriterTest, RecordLayouts)
{
    struct Case
    {
        std::function<void()> emitIt;
        std::string out;
        std::string err;
    };
    // An empty QString drops the text field along with its tab, so the increment and warning
    // records end at their keyword. outParams, by contrast, keeps the tabs of its empty fields.
    const QString e;
    const std::vector<Case> cases = {
        {[&] { w->outVersion("A", "V", "M", "N", "G"); }, "version\tA\tV\tM\tN\tG\n", ""},
        {[&] { w->outParams("k", "edit", "Name", "", ""); }, "params\tk\tedit\tName\t\t\n", ""},
        {[&] { w->outHiddenParam("k", "v", "d"); }, "hidden_param\tk\tv\td\n", ""},
        {[&] { w->outTree("v", "k", "p", "n", "d"); }, "tree\tv\tk\tp\tn\td\n", ""},
        {[&] { w->outHidden("k", "t", "n", "h", "d"); }, "hidden\tk\tt\tn\th\td\n", ""},
        {[&] { w->outFile("k", "grx", ""); }, "file\tk\tgrx\t\n", ""},
        {[&] { w->outNumber("k", "5", ""); }, "number\tk\t5\t\n", ""},
        {[&] { w->outDate("k", "s", "e", "d"); }, "date\tk\ts\te\td\n", ""},
        {[&] { w->outTest("success", "connection", "M"); }, "test\tconnection\tsuccess\tM\n", ""},
        {[&] { w->outStatus("s", "d", "m"); }, "status\ts\td\tm\n", ""},
        {[&] { w->outManage("s", "m"); }, "manage\ts\tm\n", ""},
        {[&] { w->outProgress("start_progress", 0); }, "start_progress\t0\n", ""},
        {[&] { w->outProgress("end_progress", -1); }, "end_progress\n", ""},
        {[&] { w->outProgress_increment(e); }, "inc_progress\n", ""},
        {[&] { w->outProgress_increment("Reading x..."); }, "inc_progress\tReading x...\n", ""},
        {[&] { w->outProgress_warning(e); }, "warn_progress\n", ""},
        {[&] { w->outProgress_warning("M"); }, "warn_progress\tM\n", ""},
        {[&] { w->outSetting("start_setting", 1); }, "start_setting\t1\n", ""},
        {[&] { w->outSetting_increment("setting", "default", "path", "C"); }, "setting\tdefault\tpath\tC\n", ""},
        {[&] { w->outSetting_increment("setting", "g", "k", "v", "x"); }, "setting\tg\tk\tv\tx\n", ""},
        {[&] { w->outWarning("k", "m"); }, "warning\tk\tm\n", ""},
        {[&] { w->outError("k", "m"); }, "", "error\tk\tm\n"},
        {[&] { w->outList("district_list", "district", "1", "One (1)", ""); }, "district_list\tdistrict\t1\tOne (1)\t\n", ""},
        {[&] { w->outList("bridgelist", "teacher", "7", "Smith", ""); }, "bridgelist\tteacher\t7\tSmith\t\n", ""},
        {[&] { w->outList("filter_list", "k", "1", "x", ""); }, "", "error\tlist\tList type not set up.\n"},
        // A TAB, CR or LF inside a field can neither add a field nor forge a record.
        {[&] { w->outWarning("k", "a\tb\r\nerror\tforged"); }, "warning\tk\ta b  error forged\n", ""},
    };
    // Lambdas cannot be printed, so the trace names a failing case by its position in the table.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        reset();
        cases[i].emitIt();
        EXPECT_EQ(out(), cases[i].out);
        EXPECT_EQ(err(), cases[i].err);
    }
}

// outMissing only queues its record. The queue is written to the error stream in arrival order,
// with an identical key and text kept only once, just before the next warning or error record.
TEST_F(MessageWriterTest, MissingRecordsWaitForTheNextWarningOrError)
{
    w->outMissing("a", "A missing or blank.");
    w->outMissing("a", "A missing or blank.");
    EXPECT_EQ(out() + err(), "");
    w->outWarning("run", "Required parameter missing.");
    EXPECT_EQ(err(), "missing\ta\tA missing or blank.\n");
    EXPECT_EQ(out(), "warning\trun\tRequired parameter missing.\n");

    reset();
    w->outMissing("a", "1");
    w->outMissing("b", "2");
    // An error record from an unset list type flushes the queue too, ahead of the error itself.
    w->outList("filter_list", "", "", "", "");
    EXPECT_EQ(err(), "missing\ta\t1\nmissing\tb\t2\nerror\tlist\tList type not set up.\n");

    reset();
    w->outMissing("a", "1");
    // clearMessages discards the queue, so the warning that follows carries no missing records.
    w->clearMessages();
    w->outWarning("k", "m");
    EXPECT_EQ(err(), "");
    EXPECT_EQ(out(), "warning\tk\tm\n");
}

// Both ends reach the one writer; the task's writeStatus and writeManage reach nobody.
TEST_F(MessageWriterTest, ConfigurationAndTaskSignalsAreWired)
{
    BridgeBase bridge;
    AppTaskBase* task = bridge.extractionTask();
    reset();
    // A progress signal with only its keyword writes no count field. This differs from
    // StartProgress(0) below, which writes start_progress followed by 0.
    emit bridge.writeProgress("start_progress");
    emit task->writeProgress("end_progress");
    emit task->writeProgressIncrement();
    emit bridge.writeStatus("s", "d", "m");
    emit task->writeStatus("s", "d", "m");
    emit task->writeManage("s", "m");
    emit task->writeTree("a", "b", "c", "d", "e");
    emit task->writeHidden("a", "b", "c", "d", "e");
    emit bridge.writeSettingIncrementGrouping("setting", "g", "k", "v", "x");
    // The missing record from the task is queued and reaches the error stream only when writeError
    // follows, so it is written just before that error.
    emit task->writeMissing("k", "m");
    emit task->writeError("k", "e");
    task->StartProgress(0);
    task->EndProgress();
    EXPECT_EQ(out(), "start_progress\nend_progress\ninc_progress\nstatus\ts\td\tm\nsetting\tg\tk\tv\tx\n"
                     "start_progress\t0\nend_progress\n");
    EXPECT_EQ(err(), "missing\tk\tm\nerror\tk\te\n");
}
