// The "params" description of one parameter for every parameter type, in normal
// and in validate mode. The registered table has no parameter of the types "list",
// "year_list", "file", "number" or "date", so these are registered here.
#include <gtest/gtest.h>

#include "AppParam.h"
#include "BridgeBase.h"
#include "CommonConstants.h"
#include "LogManager.h"
#include "SISMessageWriter.h"

#include <QTextStream>

namespace {

// A parameter of the type under test whose describer has values to show.
class TypedBridge : public BridgeBase {
public:
    explicit TypedBridge(const QString& type) {
        AppParam* param = addParam(QStringLiteral("global"), QStringLiteral("k"),
                                   QStringLiteral("K"), type, QString(), QString());
        if (type == QLatin1String("date"))
            param->setValueList({"2020-01-01", "2020-06-30"});
        else
            param->setValueList({"a", "b"});
        paramValue(QStringLiteral("paramkey")) = QStringLiteral("k");
    }
};

class DescribeParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        SISMessageWriter::instance()->setStreams(&outStream, &outStream);
        LogManager::instance()->setConsoleStream(&outStream);
    }
    void TearDown() override {
        SISMessageWriter::instance()->clearMessages();
        SISMessageWriter::instance()->setStreams(&Common::recordOut(), &Common::recordErr());
        LogManager::instance()->setConsoleStream(&Common::consoleOut());
    }

    QString records;
    QTextStream outStream{&records};
};

const QString kStart = QStringLiteral("start_progress\t0\n");
const QString kEnd = QStringLiteral("end_progress\n");

}  // namespace

TEST_F(DescribeParamTest, EveryTypeInNormalAndValidateMode) {
    const struct {
        const char* type;
        int result;
        QString normal;  // between the progress records
        QString demo;    // validate mode: no progress records
    } cases[] = {
        {"list", 0, "list\tk\t1\tList 1\t\nlist\tk\t2\tList 2\t\nlist\tk\t3\tList 3\t\n",
         "year_list\tk\t1\tList 1\t\nyear_list\tk\t2\tList 2\t\nyear_list\tk\t3\tList 3\t\n"},
        {"year_list", 1, "",
         "year_list\tk\t2008\t2008-2009\t\nyear_list\tk\t2009\t2009-2010\t\n"
         "year_list\tk\t2010\t2010-2011\t\n"},
        {"file", 0, "file\tk\ta\t\nfile\tk\tb\t\n",
         "file\tk\t*.dat\t\nfile\tk\t*.exe\t\nfile\tk\t*.*\t\n"},
        {"number", 0, "number\tk\ta\t\nnumber\tk\tb\t\n",
         "number\tk\tmin=3\t\nnumber\tk\tmax=9\t\n"},
        {"date", 0, "date\tk\t2020-01-01\t2020-06-30\t\n", "date\tk\t2009-09-08\t2010-06-18\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        {
            TypedBridge bridge(QString::fromLatin1(c.type));
            QString message;
            records.clear();
            EXPECT_EQ(bridge.commandParams(message), c.result);
            EXPECT_EQ(records, kStart + c.normal + kEnd);
        }
        for (const int n : {0, 6}) {
            TypedBridge bridge(QString::fromLatin1(c.type));
            bridge.paramValue(QStringLiteral("validate")) = QString::number(n);
            QString message;
            records.clear();
            EXPECT_EQ(bridge.commandParams(message), n);
            EXPECT_EQ(records, c.demo);
        }
    }
}

// A type without a description: an error record, and in validate mode only the
// closing progress record.
TEST_F(DescribeParamTest, TypeWithoutADescription) {
    for (const char* validate : {"", "0"}) {
        SCOPED_TRACE(validate);
        TypedBridge bridge(QStringLiteral("tree"));
        bridge.paramValue(QStringLiteral("validate")) = QString::fromLatin1(validate);
        QString message;
        records.clear();
        EXPECT_EQ(bridge.commandParams(message), 1);
        EXPECT_EQ(message, QStringLiteral("No parameter return set for type: tree"));
        EXPECT_EQ(records,
                  (*validate ? QString() : kStart) +
                      "error\tNo Parameter Return Type Set\tNo parameter return set for type: "
                      "tree\n" +
                      kEnd);
    }
}
