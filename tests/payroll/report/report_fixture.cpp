/*
 * Gives each report test a private copy of the program folder and the payroll database, makes that
 * folder the current one and connects the default transaction to the copied database. SetUp
 * creates the folders before writing the settings and the customer list into them, and connects
 * before filling the numbers table. The remaining methods produce what a test chooses to read:
 * layout source, the packed customer list and the archive of one month. TearDown undoes the
 * process-wide state (current application, default transaction, current folder) before the base
 * class finishes.
 */
#include "report_fixture.h"

#include <fstream>

namespace paydesk::testing {

HOST_REGISTER_CLASS(a_report_app, "application",
                    [](host::ClassBuilder<a_report_app>& c) { c.variable("gtran_fox", &a_report_app::gtran_fox); });

void ReportTest::SetUp() {
    Scratch::SetUp();
    work_ = dir_ / "c" / "pay";
    fs::create_directories(work_ / "old");
    fs::copy(PAYROLL_TEMPLATES_DIR, work_, fs::copy_options::recursive);
    fs::remove(work_ / "gen_templates.py");
    host::win32::setProgramFile(work_ / "PAY.EXE");
    db_ = dir_ / "payroll.db";
    // Tests may change the database, one even renames gzbnums, so they work on a copy.
    fs::copy_file(PAYROLL_DATABASE_FILE, db_);
    home_ = fs::current_path();
    fs::current_path(work_);
    ini("[report]\nrows=20\ncustomer=01\n");
    customers("01\t甲单位\r\n02\t乙单位\r\n");
    host::sql::createSqlca();
    ASSERT_EQ(0, host::sql::sqlca().connectFile(db_, host::sql::Profile::payroll()));
    exec("CREATE TABLE gzbnums (n INTEGER)");
    exec(
        "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 45) "
        "INSERT INTO gzbnums SELECT n FROM c");
    ASSERT_EQ(0, host::sql::sqlca().commit());
    app_ = std::dynamic_pointer_cast<a_report_app>(host::ClassRegistry::instance().create("a_report_app"));
    ASSERT_TRUE(app_);
    fox_ = std::make_shared<host::sql::Transaction>();
    fox_->DBMS = "ODBC";
    // Only the connection settings are given here; fox_ stays disconnected, since tests check
    // whether a report call connects it.
    fox_->DBParm = host::String("ConnectString='DefaultDir=") + win(work_ / "old") + "'";
    app_->gtran_fox = host::Value::object(fox_);
    host::Application::setCurrent(app_);
}

void ReportTest::TearDown() {
    // gtest runs TearDown even when an assertion in SetUp failed, so fox_ can still be null here.
    if (fox_ && fox_->isConnected()) fox_->disconnect();
    host::Application::setCurrent(nullptr);
    host::sql::destroySqlca();
    fs::current_path(home_);
    Scratch::TearDown();
}

std::string ReportTest::fixtureLayout(const std::string& which, int args, std::size_t size) {
    const std::string arguments = args == 4 ? R"(("dw_id", string),("ffn", string),("ffy", string),("isgive", string))"
                                            : R"(("dw_id", string),("ffn", string),("ffy", string))";
    // The group breaks on ceiling(getrow()/20): rows 1 to 20 form page one, row 21 starts page
    // two.
    std::string head = std::string(R"srd(release 8;
datawindow(units=0 color=16777215 processing=0 print.margin.left=10 print.margin.top=10 )
header(height=240 color="536870912" )
summary(height=0 color="536870912" )
footer(height=0 color="536870912" )
detail(height=80 color="536870912" )
table(column=(type=long name=n dbname="n" )
 column=(type=char(10) name=m dbname="m" )
 retrieve="SELECT n, :ffy AS m FROM gzbnums WHERE n <= CAST(:dw_id AS INTEGER) ORDER BY n" arguments=()srd") +
                       arguments + R"srd() )
group(level=1 header.height=0 trailer.height=0 by=("ceiling(getrow()/20)" ) newpage=yes )
text(band=header alignment="0" text=")srd" +
                       which + R"srd(" border="0" color="0" x="10" y="10" height="64" width="600" name=t_which )
text(band=header alignment="0" text="gzb dwb ryb xgzbx" border="0" color="0" x="10" y="90" height="64" width="900" name=t_names )
column(band=detail id=1 alignment="0" tabsequence=32766 border="0" color="0" x="10" y="4" height="64" width="300" name=n )
)srd";
    const std::string tail =
        R"(text(band=header alignment="0" text="原名" border="0" color="0" x="700" y="10" height="64" width="600" name=sorvenhald )
)";
    std::string gbk = host::String(head).bytes();
    const std::string end = host::String(tail).bytes();
    // Sizes are GBK bytes, counted after conversion; the blanks go between head and tail, so the
    // last object ends exactly at `size`. A smaller `size` adds none.
    if (size > gbk.size() + end.size()) gbk += std::string(size - gbk.size() - end.size(), ' ');
    return gbk + end;
}

void ReportTest::customers(const std::string& utf8) const {
    const fs::path plain = dir_ / "area.txt";
    put(plain, host::String(utf8).bytes());
    // The header is the name padded to 256 bytes plus three little-endian 32-bit integers, so the
    // zlib stream starts at byte 268.
    const std::string cmd =
        "python3 -c \"import struct,sys,zlib; d=open(sys.argv[1],'rb').read(); s=zlib.compress(d); "
        "open(sys.argv[2],'wb').write(b'area.txt'.ljust(256,b' ')+struct.pack('<iii',1,len(d),"
        "len(s))+s)\" '" +
        plain.string() + "' '" + (work_ / "area.dat").string() + "'";
    bool ok = false;
    run(cmd, &ok);
    ASSERT_TRUE(ok);
}

void ReportTest::archive() const {
    const fs::path fields = dir_ / "fields.json";
    std::string records;
    // Yields ["1"],["2"] up to ["7"], with a comma before each record but the first.
    for (int i = 1; i <= 7; ++i) records += std::string(i > 1 ? "," : "") + "[\"" + std::to_string(i) + "\"]";
    put(fields, "{\"fields\": [[\"N\", \"N\", 5, 0]], \"records\": [" + records + "]}");
    bool ok = false;
    const std::string out =
        run("python3 " PROJECT_SOURCE_DIR "/tests/host/sql/dbf_tool.py write '" +
                (work_ / "old" / "p200103gzbnums.dbf").string() + "' '" + fields.string() + "' 2>&1",
            &ok);
    ASSERT_TRUE(ok) << out;
}

}  // namespace paydesk::testing
