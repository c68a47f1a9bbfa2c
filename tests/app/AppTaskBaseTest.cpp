// The task base's progress records, its base operations and formatToBuffer's limit.
#include <gtest/gtest.h>

#include "AppTaskBase.h"
#include "SISMessageWriter.h"

#include <QObject>

#include <cstring>

TEST(AppTaskBase, ProgressAndBaseOperations)
{
    AppTaskBase task;
    QStringList seen;
    QObject::connect(&task, &AppTaskBase::writeProgress,
                     [&](const QString& type, int total) { seen << type + QLatin1Char('/') + QString::number(total); });
    QObject::connect(&task, &AppTaskBase::writeLog, [&](int level, const QString& message, const QString& method) {
        seen << QString::number(level) + QLatin1Char('/') + message + QLatin1Char('/') + method;
    });
    task.StartProgress(0);
    task.EndProgress();
    EXPECT_FALSE(task.Run(ParamMap(), -1));   // fails without a log line
    EXPECT_EQ(task.ProgressSize(-1), 0);
    EXPECT_FALSE(task.LoadList(nullptr, QString(), ParamMap(), 0));
    // Expected order: StartProgress(0) reports a total of 0 and EndProgress reports -1. The
    // failing Run writes nothing, and LoadList logs a level 3 line naming itself.
    EXPECT_EQ(seen, (QStringList{"start_progress/0", "end_progress/-1", "3/Not set up yet./AppTaskBase::LoadList"}));
    // CreateInstance hands back a new object that the caller deletes.
    AppTaskBase* other = task.CreateInstance();
    ASSERT_NE(other, nullptr);
    delete other;
}

TEST(AppTaskBase, FormatToBufferNeverOverflows)
{
    // Eight guard bytes past kFormatBufferSize, prefilled with 'x', show whether formatToBuffer
    // writes beyond its limit.
    char buffer[kFormatBufferSize + 8];
    std::memset(buffer, 'x', sizeof buffer);
    const std::string fits(1023, 'a');
    EXPECT_EQ(formatToBuffer(buffer, "%s", fits.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);
    const std::string tooLong(1024, 'b');
    // 1023 characters plus the terminator fit; 1024 make the call return a negative count while
    // the guard byte stays untouched.
    EXPECT_LT(formatToBuffer(buffer, "%s", tooLong.c_str()), 0);
    EXPECT_EQ(buffer[kFormatBufferSize], 'x');
    EXPECT_EQ(formatToBuffer(buffer, "%s = %d", "n", 5), 5);
    EXPECT_STREQ(buffer, "n = 5");
}
