// The sample district of samples/sis/, built by the sample script and read back
// through the driver manager and the SQLite ODBC driver, as the bridge reads it:
// every table and column the bridge's queries name, the types the driver reports
// for them, the named cases around a fixed reference date, and the generator's
// determinism, sizes and school years.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SisDatabase.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"

using namespace ado;

namespace {

// A Wednesday in the school year that ends in 2027: the first school day is
// Monday 24 August 2026, the day before is a school day.
const char* const kRef = "2026-12-16";

// mkdtemp rewrites the Xs in the buffer in place; on failure an empty path is returned, and the
// suite stops on that.
std::string Folder() {
  char pattern[] = "/tmp/sample-district-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  return pattern;
}

// The sample script with its arguments; its exit status.
int MakeSis(const std::string& arguments) {
  // The script is found under KORVATH_SOURCE_DIR, and its output is discarded. Callers quote their
  // own paths, and only a raw exit status of zero or nonzero is used.
  const std::string command =
      std::string("bash '") + KORVATH_SOURCE_DIR + "/samples/make-sis.sh' " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str());
}

std::shared_ptr<Connection> Open(const std::string& db) {
  auto connection = Connection::Create();
  // Read mode is set before Open, since the connection string alone does not carry it.
  connection->PutMode(adModeRead);
  // The driver that the test data source of this program registered, without a DSN.
  connection->Open(u"Provider=MSDASQL;Driver=SQLite3;Database=" + QString::fromStdString(db).toStdU16String() +
                   u";NoCreat=1;");
  return connection;
}

// A value as text, with the type the driver gave it: dates as YYYY-MM-DD, byte
// arrays as their size, NULL as NULL.
std::string Render(const Variant& value) {
  switch (value.vt) {
    case VT_NULL: return "NULL";
    case VT_BSTR: return Utf8(value.bstrVal);
    case VT_I1: return std::to_string(value.cVal);
    case VT_I2: return std::to_string(value.iVal);
    case VT_I4: return std::to_string(value.lVal);
    case VT_INT: return std::to_string(value.intVal);
    case VT_I8: return std::to_string(value.llVal);
    case VT_UI1: return std::to_string(value.bVal);
    case VT_DATE: {
      // VT_DATE counts days from 30 December 1899, so the floor picks the day and any fraction
      // left adds "+time"; for example 1.0 gives 1899-12-31 and 1.5 gives 1899-12-31+time.
      const double day = std::floor(value.date);
      std::string text = QDate(1899, 12, 30).addDays(static_cast<qint64>(day)).toString("yyyy-MM-dd").toStdString();
      if (value.date != day) text += "+time";
      return text;
    }
    // Byte arrays are shown by size only, which keeps photo rows short and comparable.
    case VT_ARRAY | VT_UI1: return "bytes:" + std::to_string(value.parray.size());
    // An unhandled type shows its vt number, so a type the driver changes makes the expected text
    // fail visibly.
    default: return "vt" + std::to_string(value.vt);
  }
}

// Every row of a query, its columns joined by "|".
std::vector<std::string> Rows(const std::shared_ptr<Connection>& connection, const std::string& sql) {
  // Opened with a static client cursor as the bridge opens its queries; an empty result returns
  // before MoveFirst, which would raise on it.
  auto recordset = Recordset::Create();
  recordset->PutCursorLocation(adUseClient);
  recordset->Open(Variant::Bstr(QString::fromStdString(sql).toStdU16String()), connection, adOpenStatic,
                  adLockReadOnly, adCmdText);
  std::vector<std::string> rows;
  if (recordset->GetBOF() && recordset->GetEOF()) return rows;
  Fields fields = recordset->GetFields();
  for (recordset->MoveFirst(); !recordset->GetEOF(); recordset->MoveNext()) {
    std::string row;
    for (int32_t i = 0; i < fields.GetCount(); ++i) {
      if (i > 0) row += "|";
      // Columns are read by I4 index and rendered with their reported type, so "1" and a text "1"
      // look the same while NULL and an empty text do not.
      row += Render(fields.GetItem(Variant::I4(i)).GetValue());
    }
    rows.push_back(row);
  }
  recordset->Close();
  return rows;
}

std::string Only(const std::shared_ptr<Connection>& connection, const std::string& sql) {
  const std::vector<std::string> rows = Rows(connection, sql);
  // Anything but exactly one row comes back as its count, for example "(0 rows)", so a failing
  // check shows how many rows there were.
  return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
}

// The included students of a school by the enrolment rule, with or without an
// inactive cut-off, as the bridge's Included Students query selects them.
std::string EnrolmentRule(const std::string& school, const std::string& today, const std::string& cutoff) {
  // The school key is spliced into the text as a quoted string; track and school are matched on
  // both schoolc and schyear, and status rows on both suniq and stuuniq.
  std::string sql =
      "SELECT DISTINCT S.suniq FROM studemo S, stustat E, track C, school SCH"
      " WHERE SCH.schuniq = '" + school + "' AND SCH.schoolc = C.schoolc AND SCH.schyear = C.schyear"
      " AND C.trkuniq = E.trkuniq AND E.suniq = S.suniq AND E.stuuniq = S.stuuniq AND E.edate IS NOT NULL";
  // With no cut-off, a leave date today or later keeps a student; with one, the leave date is
  // compared with the cut-off instead and today is not used.
  sql += cutoff.empty() ? " AND (E.xdate >= '" + today + "' OR E.xdate IS NULL)"
                        : " AND ( E.xdate IS NULL OR E.xdate >= '" + cutoff + "')";
  return sql;
}

// The staff of a school by the staff selection rule, one row per status row.
std::string StaffRule(const std::string& school, const std::string& today, const std::string& cutoff) {
  // Unlike the enrolment rule there is no DISTINCT, so a staff member with status rows in two
  // tracks of the school appears twice.
  std::string sql =
      "SELECT F.funiq FROM facdemo F, facstat E, track C, school SCH"
      " WHERE SCH.schuniq = '" + school + "' AND SCH.schoolc = C.schoolc AND SCH.schyear = C.schyear"
      " AND C.trkuniq = E.trkuniq AND E.funiq = F.funiq AND E.edate IS NOT NULL";
  sql += cutoff.empty() ? " AND (E.xdate >= '" + today + "' OR E.xdate IS NULL)"
                        : " AND ( E.xdate IS NULL OR E.xdate >= '" + cutoff + "')";
  return sql;
}

std::string Dump(const std::string& db) {
  const std::string file = db + ".dump";
  // The sqlite3 shell writes the dump next to the database; an empty return means the command
  // failed.
  if (std::system(("sqlite3 '" + db + "' .dump > '" + file + "'").c_str()) != 0) return {};
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// The small district is built once for the whole suite into a temporary folder that is removed at
// the end; each test opens its own read-only connection to it.
class SampleDistrict : public SisDatabase {
 protected:
  static void SetUpTestSuite() {
    folder_ = Folder();
    ASSERT_FALSE(folder_.empty());
    // The build uses the fixed reference date, so every date-dependent expectation in this file
    // follows from kRef.
    ASSERT_EQ(MakeSis(std::string("--date=") + kRef + " '" + folder_ + "/small'"), 0);
  }
  static void TearDownTestSuite() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  void SetUp() override { sis_ = Open(folder_ + "/small/sis.db"); }

  static std::string folder_;
  std::shared_ptr<Connection> sis_;
};

// The static folder path is shared by SetUpTestSuite, SetUp, TearDownTestSuite and the tests that
// build more districts beside the small one.
std::string SampleDistrict::folder_;

}  // namespace

TEST_F(SampleDistrict, HoldsEveryTableAndColumnTheBridgeReads) {
  // Per table, the columns that the look-up loaders, the tests and lists, period
  // attendance and the data sets read (and attend's keys of the student's meeting).
  const std::map<std::string, std::string> tables = {
      {"attend", "suniq meetuniq ddate attendc"},
      {"bhvevent", "bhvevtuniq schoolc ddate behavec locatuniq rptbyfuniq notes"},
      {"bhvinvolv", "bhvinvuniq bhvevtuniq atype auniq involvec bhvactc bhvpoints reftofuniq remarks notifywho "
                    "notifywhen notifyhow"},
      {"conphone", "conuniq phnnumber phnextn"},
      {"contacts", "conuniq title firstname middlename lastname homeaddr1 homeaddr2 homecity homestate homezip "
                   "homecntryc employer occupation primlangc emailaddr"},
      {"course", "crsuniq coursec descript deptc"},
      {"faccon", "funiq conuniq contypec relatec"},
      {"facdemo", "funiq facuniq ident title firstname middlename lastname genderc ethnicc birthdate edulvlc barunitc "
                  "homeaddr1 homeaddr2 homecity homestate homezip addrverif unlistaddr mailaddr1 mailaddr2 mailcity "
                  "mailstate mailzip emailaddr url citizenc countryc maritalc stunotes"},
      {"facphone", "funiq phnnumber phnextn"},
      {"facphoto", "funiq schyear facphoto"},
      {"facstat", "funiq facuniq trkuniq jobc sprvisec edate xdate"},
      {"health", "hltuniq auniq atype docuniq denuniq"},
      {"hltimmun", "immuniq hltuniq dateadm immtypec"},
      {"hlthist", "hlthisuniq suniq ddate hlticdc hlttrtc hltnotes"},
      {"hltpaddr", "prvuniq addr1 addr2 city state zip phnnumber phnextn"},
      {"hltprvdr", "prvuniq prvname vendornum"},
      {"hltvisit", "hvisuniq suniq visitdate hltservc hltnotes"},
      {"lockers", "lockeruniq lockerid curcomb"},
      {"mstmeet", "meetuniq mstuniq termc cycldayn periodn classroom"},
      {"mstsched", "mstuniq trkcrsuniq funiq sectsize"},
      {"phones", "phnnumber phntypec"},
      {"rcdcomm", "rcdcommc descript schoolc"},
      {"rcdmarks", "sturcduniq marktypc markawd"},
      {"schlocat", "locatuniq descript"},
      {"school", "schuniq schoolc schyear schdistc schname"},
      {"stucon", "suniq conuniq contypec relatec"},
      {"studemo", "suniq stuuniq ident stateid firstname middlename lastname nickname genderc ethnicc birthdate "
                  "birthplace gradyear homelangc primlangc homeaddr1 homeaddr2 homecity homestate homezip addrverif "
                  "unlistaddr mailaddr1 mailaddr2 mailcity mailstate mailzip emailaddr url phnnumber phntypec phnmsg "
                  "citizenc countryc geocode maritalc migrantnum inforelc counsfuniq stunotes"},
      {"stulockr", "suniq lockeruniq"},
      {"stuphoto", "suniq schyear stuphoto"},
      {"sturcd", "sturcduniq suniq mstuniq termc comment1 comment2 comment3 comment4 perabsent pertardy"},
      {"stusched", "suniq meetuniq edate xdate"},
      {"stustat", "suniq stuuniq trkuniq graden edate xdate"},
      {"track", "trkuniq schoolc schyear"},
      {"trkbell", "belluniq periodn begtime endtime"},
      {"trkbelld", "belluniq trkuniq descript"},
      {"trkcal", "trkuniq ddate yearday termnum cycldayn belluniq isschday"},
      {"trkcrs", "trkcrsuniq crsuniq trkuniq"},
      {"trkcycle", "trkuniq cycldayn cycldayc descript"},
      {"trkper", "trkuniq periodn periodc"},
      {"trkterms", "trkuniq termc"},
      {"zattend", "attendc descript inclass istardy"},
      {"zbarunit", "barunitc descript"},
      {"zbehave", "behavec descript"},
      {"zbhvact", "bhvactc descript"},
      {"zcitizen", "citizenc descript"},
      {"zcontype", "contypec descript"},
      {"zcountry", "countryc descript"},
      {"zdept", "deptc descript"},
      {"zedulvl", "edulvlc descript"},
      {"zethnic", "ethnicc descript"},
      {"zgender", "genderc descript"},
      {"zgrade", "gradec descript"},
      {"zhlticd", "hlticdc descript"},
      {"zhltserv", "hltservc descript"},
      {"zhlttrt", "hlttrtc descript"},
      {"zimmtype", "immtypec descript"},
      {"zinforel", "inforelc descript"},
      {"zinvolve", "involvec descript"},
      {"zjob", "jobc descript"},
      {"zlang", "langc descript"},
      {"zmarital", "maritalc descript"},
      {"zphntype", "phntypec descript"},
      {"zrelate", "relatec descript"},
      {"zschdist", "schdistc descript"},
      {"zsprvise", "sprvisec descript"},
      {"zterm", "termc descript trmstart trmend"},
  };
  // The expected catalog holds one "table|column" entry per listed column, matching the row form
  // that Rows produces for the query below.
  std::set<std::string> expected;
  for (const auto& [table, columns] : tables) {
    std::istringstream names(columns);
    for (std::string column; names >> column;) expected.insert(table + "|" + column);
  }
  // The count guards the table list itself: adding or losing an entry fails here.
  ASSERT_EQ(tables.size(), 66u);

  // Through the catalog views that the bridge's schema checks read.
  const std::vector<std::string> rows =
      Rows(sis_, "SELECT o.name, c.name FROM sysobjects o JOIN syscolumns c ON c.id = o.id WHERE o.xtype = 'U'");
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), expected);
  EXPECT_EQ(rows.size(), expected.size()) << "a column twice";
  // The sample holds only user tables, so no object of another xtype is listed.
  EXPECT_EQ(Rows(sis_, "SELECT name FROM sysobjects WHERE xtype <> 'U'"), std::vector<std::string>{});

  // Every table has rows, except none.
  for (const auto& [table, columns] : tables) {
    // The comparison renders as "1" or "0", and "0" means the table is empty.
    EXPECT_NE(Only(sis_, "SELECT count(*) > 0 FROM " + table), "0") << table;
  }
}

TEST_F(SampleDistrict, TextsFitTheirDeclaredSize) {
  // The driver reports a VARCHAR(n) column with size n; no value may be longer.
  const std::vector<std::string> columns =
      Rows(sis_, "SELECT m.name, p.name, substr(p.type, 9, length(p.type) - 9) FROM sqlite_master m"
                 " JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND p.type LIKE 'VARCHAR(%'");
  // Guards the catalog query itself: if it matched nothing, the loop below would check nothing.
  ASSERT_GT(columns.size(), 150u) << "the VARCHAR columns";
  for (const std::string& column : columns) {
    // Each row is "table|column|size"; the first bar ends the table name and the last bar starts
    // the size.
    const size_t bar = column.find('|');
    const size_t size = column.rfind('|');
    const std::string table = column.substr(0, bar);
    const std::string name = column.substr(bar + 1, size - bar - 1);
    // Counts the values longer than the declared size; the answer must be "0" for every column.
    EXPECT_EQ(Only(sis_, "SELECT count(*) FROM " + table + " WHERE length(" + name + ") > " + column.substr(size + 1)),
              "0")
        << table << "." << name;
  }
}

TEST_F(SampleDistrict, TypesAreThoseTheBridgeReads) {
  // Keys integers, codes text, dates dates, flags integers, photos bytes.
  EXPECT_EQ(Only(sis_, "SELECT suniq, stuuniq, trkuniq, graden, edate, xdate FROM stustat WHERE suniq = 1"),
            "1|801|1|10|2026-08-24|2026-12-15");
  EXPECT_EQ(Only(sis_, "SELECT schuniq, schoolc, schyear, schdistc, schname FROM school WHERE schuniq = '1'"),
            "1|101|2027|1|Lakeside High School");
  EXPECT_EQ(Only(sis_, "SELECT ddate, yearday, termnum, cycldayn, belluniq, isschday FROM trkcal"
                       " WHERE trkuniq = 2 AND ddate = '2026-08-24'"),
            "2026-08-24|10|1|1|1021|-1");
  EXPECT_EQ(Only(sis_, "SELECT attendc, inclass, istardy FROM zattend WHERE attendc = 'T'"), "T|1|1");
  EXPECT_EQ(Only(sis_, "SELECT funiq, facuniq FROM facdemo WHERE funiq = 101"), "101|F0101");
  // The photo comes back as a 609-byte array, the same length SQLite itself reports.
  EXPECT_EQ(Only(sis_, "SELECT stuphoto, length(stuphoto) FROM stuphoto WHERE suniq = 30"), "bytes:609|609");
  EXPECT_EQ(Only(sis_, "SELECT facphoto FROM facphoto WHERE funiq = 102 AND schyear = 2027"), "bytes:1259");
  // Carriage return, line feed and tab inside the notes come back unchanged.
  EXPECT_EQ(Only(sis_, "SELECT stunotes FROM studemo WHERE suniq = 16"),
            "Allergic to peanuts.\r\nEpi pen in office.\tSee nurse");
  // Names with characters outside ASCII must survive the trip from the database through UTF-16 and
  // back to UTF-8.
  EXPECT_EQ(Only(sis_, "SELECT firstname, lastname FROM studemo WHERE suniq = 13"), "Zoë|Åberg");
}

TEST_F(SampleDistrict, EnrolmentCasesFollowTheReferenceDate) {
  // Only the named students, keys below 1000, are listed, in key order and separated by spaces;
  // the generated students start at 10000 and are counted separately below.
  auto named = [this](const std::string& sql) {
    std::string keys;
    for (const std::string& row : Rows(sis_, sql + " AND S.suniq < 1000 ORDER BY 1")) keys += row + " ";
    return keys;
  };
  // Without a cut-off: 1 left yesterday, 2 leaves today; 3 and 4 left earlier; 5 has
  // no entry date; 6's enrolment carries another stuuniq; 7 is at North Middle; 8
  // only in last year's track; 9 is in both tracks; 50 at the online academy.
  const std::string photos = "30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 ";
  EXPECT_EQ(named(EnrolmentRule("1", kRef, "")), "2 9 10 11 12 13 14 15 16 19 20 21 22 23 " + photos);
  // A cut-off 30 days back: the leave date on the cut-off counts, the day before not.
  EXPECT_EQ(named(EnrolmentRule("1", kRef, "2026-11-16")), "1 2 3 9 10 11 12 13 14 15 16 19 20 21 22 23 " + photos);
  EXPECT_EQ(named(EnrolmentRule("2", kRef, "")), "7 ");
  EXPECT_EQ(named(EnrolmentRule("3", kRef, "")), "8 ");
  EXPECT_EQ(named(EnrolmentRule("5", kRef, "")), "50 ");
  // The two tracks of 9 give two status rows with different entry dates.
  EXPECT_EQ(Rows(sis_, "SELECT trkuniq, edate FROM stustat WHERE suniq = 9 ORDER BY 1"),
            (std::vector<std::string>{"1|2026-08-24", "2|2026-09-28"}));
  // Generated students: all included (none has left).
  EXPECT_EQ(Only(sis_, "SELECT count(*) FROM (" + EnrolmentRule("1", kRef, "") + " AND S.suniq >= 10000)"), "20");
  EXPECT_EQ(Only(sis_, "SELECT count(*) FROM (" + EnrolmentRule("2", kRef, "") + " AND S.suniq >= 10000)"), "10");
}

TEST_F(SampleDistrict, StaffCasesFollowTheReferenceDate) {
  // Named staff are those with keys below 1000; generated staff begin at 1000, as the count at the
  // end of this test shows.
  auto named = [this](const std::string& sql) {
    std::string keys;
    for (const std::string& row : Rows(sis_, sql + " AND F.funiq < 1000 ORDER BY 1")) keys += row + " ";
    return keys;
  };
  // 102 works in two tracks; 103, 104 and 110 have left, 105 leaves today, 106 has
  // no entry date, 107 is at North Middle, 111 at the online academy.
  EXPECT_EQ(named(StaffRule("1", kRef, "")), "101 102 102 105 108 109 ");
  // The cut-off brings back 104 and 110 but not 103.
  EXPECT_EQ(named(StaffRule("1", kRef, "2026-11-16")), "101 102 102 104 105 108 109 110 ");
  EXPECT_EQ(named(StaffRule("2", kRef, "")), "107 ");
  EXPECT_EQ(named(StaffRule("5", kRef, "")), "111 ");
  // Three forms of facuniq: a prefixed code, the key as plain text and an empty text.
  EXPECT_EQ(Rows(sis_, "SELECT funiq, facuniq FROM facdemo WHERE funiq IN (101, 102, 108) ORDER BY 1"),
            (std::vector<std::string>{"101|F0101", "102|102", "108|"}));
  // An empty last name renders as nothing before the bar, which is not the same as NULL.
  EXPECT_EQ(Only(sis_, "SELECT lastname, firstname FROM facdemo WHERE funiq = 109"), "|Prince");
  // Staff phones with and without an extension and one not in phones; a contact of
  // two staff members with two phones.
  EXPECT_EQ(Rows(sis_, "SELECT f.funiq, f.phnnumber, f.phnextn, p.phntypec FROM facphone f"
                       " LEFT JOIN phones p ON p.phnnumber = f.phnnumber WHERE f.funiq IN (101, 102) ORDER BY 1, 2"),
            (std::vector<std::string>{"101|(612) 555-0121|NULL|H", "101|(612) 555-1000|4101|W",
                                      "102|(612) 555-0198|NULL|NULL"}));
  EXPECT_EQ(Rows(sis_, "SELECT funiq FROM faccon WHERE conuniq = 111 ORDER BY 1"),
            (std::vector<std::string>{"101", "102"}));
  EXPECT_EQ(Only(sis_, "SELECT count(*) FROM conphone WHERE conuniq = 111"), "2");
  // Generated staff: facuniq is funiq as text.
  EXPECT_EQ(Only(sis_, "SELECT count(*) FROM facdemo WHERE funiq >= 1000 AND facuniq = CAST(funiq AS TEXT)"), "14");
}

TEST_F(SampleDistrict, NamedCasesArePresent) {
  struct Case {
    const char* what;
    const char* sql;
    std::vector<std::string> rows;
  };
  // Each case pairs a description with a query and its exact rows; a failure reports the
  // description.
  const Case cases[] = {
      {"two lockers and none", "SELECT s.suniq, count(l.lockeruniq) FROM studemo s LEFT JOIN stulockr l"
                               " ON l.suniq = s.suniq WHERE s.suniq IN (10, 11) GROUP BY s.suniq ORDER BY 1",
       {"10|2", "11|0"}},
      {"a contact of three students", "SELECT suniq, relatec FROM stucon WHERE conuniq = 101 ORDER BY 1",
       {"6|MO", "12|MO", "13|MO"}},
      {"contact phones: extension, none, a number not in phones",
       "SELECT c.phnnumber, c.phnextn, p.phntypec FROM conphone c LEFT JOIN phones p ON p.phnnumber = c.phnnumber"
       " WHERE c.conuniq = 101 ORDER BY 1",
       {"(612) 555-0101|2215|W", "(612) 555-0102|NULL|C", "(612) 555-0199|NULL|NULL"}},
      {"a relationship code held twice", "SELECT count(*) FROM zrelate WHERE relatec = 'GU'", {"2"}},
      {"codes missing, empty, lower case", "SELECT s.genderc, s.ethnicc, s.homelangc, s.countryc, e.graden,"
                                           " (SELECT count(*) FROM zgender WHERE genderc = s.genderc)"
                                           " FROM studemo s JOIN stustat e ON e.suniq = s.suniq WHERE s.suniq = 22",
       {"U||es|usa|14|0"}},
      {"departments without a row and in lower case",
       "SELECT c.deptc, d.descript FROM course c LEFT JOIN zdept d ON d.deptc = c.deptc"
       " WHERE c.crsuniq IN (1111, 1112) ORDER BY c.crsuniq",
       {"sci|NULL", "MUS|NULL"}},
      {"a provider with two addresses, one with none",
       "SELECT p.prvuniq, count(a.prvuniq) FROM hltprvdr p LEFT JOIN hltpaddr a ON a.prvuniq = p.prvuniq"
       " WHERE p.prvuniq IN (101, 102, 103) GROUP BY p.prvuniq ORDER BY 1",
       {"101|2", "102|0", "103|1"}},
      {"doctor and dentist of 14", "SELECT docuniq, denuniq FROM health WHERE auniq = 14", {"101|102"}},
      {"treatment codes without description", "SELECT hlttrtc, (SELECT count(*) FROM zhlttrt t WHERE t.hlttrtc = h.hlttrtc)"
                                              " FROM hlthist h WHERE suniq = 15 ORDER BY hlthisuniq",
       {"ZZZ|0", "|0", "INH|1"}},
      {"an immunization without its health record",
       "SELECT i.immuniq FROM hltimmun i LEFT JOIN health h ON h.hltuniq = i.hltuniq WHERE h.hltuniq IS NULL",
       {"17"}},
      {"report cards with three marks and none",
       "SELECT r.sturcduniq, count(m.sturcduniq) FROM sturcd r LEFT JOIN rcdmarks m ON m.sturcduniq = r.sturcduniq"
       " WHERE r.suniq = 19 GROUP BY r.sturcduniq ORDER BY 1",
       {"191|3", "192|0", "193|1"}},
      {"an incident with two students and a staff member",
       "SELECT atype, auniq FROM bhvinvolv WHERE bhvevtuniq = 201 ORDER BY bhvinvuniq", {"S|20", "S|21", "F|5003"}},
      {"incidents of another school and of no school",
       "SELECT e.bhvevtuniq, count(s.schuniq) FROM bhvevent e LEFT JOIN school s ON s.schoolc = e.schoolc"
       " WHERE e.bhvevtuniq IN (202, 203) GROUP BY e.bhvevtuniq ORDER BY 1",
       {"202|2", "203|0"}},
      {"quarter 2 ends the day before 1 February", "SELECT ddate FROM trkcal WHERE trkuniq = 1 AND termnum = 3",
       {"2027-02-01"}},
      {"term numbers without a date", "SELECT z.termc, (SELECT count(*) FROM trkcal c WHERE c.termnum IN (6, 7))"
                                      " FROM zterm z JOIN trkterms t ON t.termc = z.termc AND t.trkuniq = 1"
                                      " WHERE z.termc = 'SU'",
       {"SU|0"}},
      {"a track term without a term row", "SELECT t.termc FROM trkterms t LEFT JOIN zterm z ON z.termc = t.termc"
                                          " WHERE z.termc IS NULL",
       {"XX"}},
      {"cycle day 0 and period 0", "SELECT m.cycldayn, m.periodn, p.periodc FROM mstmeet m"
                                   " JOIN trkper p ON p.trkuniq = 1 AND p.periodn = m.periodn WHERE m.meetuniq = 301",
       {"0|0|HR"}},
      {"begin times", "SELECT periodn, begtime FROM trkbell WHERE belluniq = 301 ORDER BY periodn",
       {"1|8:05 AM", "2|", "3|NULL", "4|10:40 AM"}},
      {"bell schedule 0", "SELECT trkuniq, descript FROM trkbelld WHERE belluniq = 0", {"1|No bell schedule"}},
      {"isschday 0, 1 and -1", "SELECT trkuniq, isschday, count(*) FROM trkcal WHERE trkuniq IN (1, 2)"
                               " GROUP BY trkuniq, isschday ORDER BY 1, 2",
       {"1|0|140", "1|1|180", "2|-1|180", "2|0|140"}},
      {"a section without its course offering",
       "SELECT s.mstuniq FROM mstsched s LEFT JOIN trkcrs t ON t.trkcrsuniq = s.trkcrsuniq WHERE t.trkcrsuniq IS NULL",
       {"302"}},
      {"attendance on the last school day before the reference date",
       "SELECT a.suniq, m.periodn, a.attendc FROM attend a JOIN mstmeet m ON m.meetuniq = a.meetuniq"
       " WHERE a.suniq < 1000 AND a.ddate = '2026-12-15' ORDER BY 1, 2",
       {"1|1|A", "6|1|A", "23|0|T", "23|1|A", "23|2|A", "23|3|*", "23|4|A", "50|1|A"}},
      {"a meeting of a track the student is not in", "SELECT c.trkuniq FROM attend a JOIN mstmeet m"
                                                     " ON m.meetuniq = a.meetuniq JOIN mstsched s ON s.mstuniq = m.mstuniq"
                                                     " JOIN trkcrs c ON c.trkcrsuniq = s.trkcrsuniq"
                                                     " WHERE a.suniq = 23 AND m.periodn = 4",
       {"2"}},
      {"a calendar row without a date", "SELECT trkuniq, yearday FROM trkcal WHERE ddate IS NULL", {"3|NULL"}},
      {"the attendance code *", "SELECT descript, inclass, istardy FROM zattend WHERE attendc = '*'",
       {"Not yet taken|1|0"}},
      {"a school without a calendar", "SELECT s.schname, (SELECT count(*) FROM trkcal c WHERE c.trkuniq = t.trkuniq)"
                                      " FROM school s JOIN track t ON t.schoolc = s.schoolc WHERE s.schuniq = '5'",
       {"Riverbend Online Academy|0"}},
      {"districts", "SELECT schdistc, descript FROM zschdist ORDER BY 1",
       {"|Schools without a district", "1|Riverbend School District", "2|Lake County Schools"}},
      {"photos by their first bytes", "SELECT suniq, schyear, hex(substr(stuphoto, 1, 4)) FROM stuphoto"
                                      " WHERE suniq BETWEEN 30 AND 37 ORDER BY 1",
       {"30|2027|FFD8FFE0", "31|2027|89504E47", "32|2027|00FF13A7", "33|2027|", "34|2027|", "35|2027|3C3F786D",
        "36|2027|70757368", "37|2026|FFD8FFE0"}},
      {"photo file names", "SELECT suniq, ident FROM studemo WHERE suniq IN (38, 39, 40, 41, 42, 44) ORDER BY 1",
       {"38|   ", "39|12/34", "40|..", "41|TWIN", "42|TWIN", "44|../up"}},
  };
  // Rows are compared in full and in order, so each query sets its own ORDER BY where more than
  // one row comes back.
  for (const Case& c : cases) EXPECT_EQ(Rows(sis_, c.sql), c.rows) << c.what;
}

TEST_F(SampleDistrict, SameDateAndSizeGiveTheSameDatabase) {
  const std::string again = folder_ + "/again";
  // The first build gave no --size, so the identical dump expected here also shows that the
  // default size builds the same database as --size=small.
  ASSERT_EQ(MakeSis(std::string("--date=") + kRef + " --size=small '" + again + "' Again"), 0);
  const std::string first = Dump(folder_ + "/small/sis.db");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == Dump(again + "/sis.db"));

  // Rebuilding with the reference date one day later must change the dump, since dates in the data
  // follow the reference date.
  ASSERT_EQ(MakeSis("--date=2026-12-17 '" + again + "'"), 0);
  EXPECT_FALSE(first == Dump(again + "/sis.db"));
}

TEST_F(SampleDistrict, TheCalendarCoversTheSchoolYearAroundTheDate) {
  struct Year {
    const char* ref;
    const char* school;  // schyear, first school day, last school day, calendar span of track 1
  };
  // The school year changes between 30 June and 1 July: 2027-06-30 still belongs to schyear 2027,
  // while 2027-07-01 starts 2028.
  const Year years[] = {
      {"2027-06-30", "2027|2026-08-24|2027-05-27|2026-08-15|2027-06-30"},
      {"2027-07-01", "2028|2027-08-30|2028-06-01|2027-08-15|2028-06-30"},
      {"2026-01-05", "2026|2025-08-25|2026-06-01|2025-08-15|2026-06-30"},
  };
  for (const Year& year : years) {
    const std::string out = folder_ + "/year";
    // Each year is built into the same "year" folder, and a new connection is opened for each
    // build.
    ASSERT_EQ(MakeSis(std::string("--date=") + year.ref + " '" + out + "'"), 0) << year.ref;
    auto sis = Open(out + "/sis.db");
    EXPECT_EQ(Only(sis, "SELECT s.schyear, min(CASE WHEN c.isschday <> 0 THEN c.ddate END),"
                        " max(CASE WHEN c.isschday <> 0 THEN c.ddate END), min(c.ddate), max(c.ddate)"
                        " FROM school s JOIN track t ON t.schoolc = s.schoolc AND t.schyear = s.schyear"
                        " JOIN trkcal c ON c.trkuniq = t.trkuniq WHERE s.schuniq = '1' AND t.trkuniq = 1"),
              year.school)
        << year.ref;
    // Leaving dates follow the reference date.
    EXPECT_EQ(Only(sis, "SELECT date(xdate, '+1 day') = '" + std::string(year.ref) + "' FROM stustat WHERE suniq = 1"),
              "1")
        << year.ref;
  }
}

TEST_F(SampleDistrict, SizesAndExtraFiles) {
  const std::string out = folder_ + "/medium";
  // The temporary stream writes and closes the file at the end of this statement, before the
  // script reads it.
  std::ofstream(folder_ + "/extra.sql") << "INSERT INTO zgender VALUES ('Q', 'Added by a test');\n";
  ASSERT_EQ(MakeSis(std::string("--size=medium --date=") + kRef + " --add='" + folder_ + "/extra.sql' '" + out + "'"),
            0);
  auto sis = Open(out + "/sis.db");
  // The medium size holds 300 generated students and 38 generated staff, against 20 and 14 in the
  // small one.
  EXPECT_EQ(Only(sis, "SELECT count(*) FROM studemo WHERE suniq >= 10000"), "300");
  EXPECT_EQ(Only(sis, "SELECT count(*) FROM facdemo WHERE funiq >= 1000"), "38");
  EXPECT_EQ(Only(sis, "SELECT count(*) FROM trkper WHERE trkuniq = 3"), "6");
  EXPECT_EQ(Only(sis, "SELECT descript FROM zgender WHERE genderc = 'Q'"), "Added by a test");
  // Named cases are there in every size.
  EXPECT_EQ(Only(sis, "SELECT facuniq FROM facdemo WHERE funiq = 101"), "F0101");

  // Each of these builds must fail: an unknown size, a date that does not exist, a date in the
  // wrong format, a missing added file, an extra file argument and an added file whose SQL fails.
  EXPECT_NE(MakeSis("--size=huge '" + out + "'"), 0);
  EXPECT_NE(MakeSis("--date=2026-02-30 '" + out + "'"), 0);
  EXPECT_NE(MakeSis("--date=16.12.2026 '" + out + "'"), 0);
  EXPECT_NE(MakeSis("--add='" + folder_ + "/missing.sql' '" + out + "'"), 0);
  EXPECT_NE(MakeSis("--size=small '" + folder_ + "/extra.sql' '" + out + "'"), 0) << "options with a file";
  std::ofstream(folder_ + "/broken.sql") << "INSERT INTO nowhere VALUES (1);\n";
  EXPECT_NE(MakeSis("--add='" + folder_ + "/broken.sql' '" + out + "'"), 0) << "a failing file stops the build";
}
