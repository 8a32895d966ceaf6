// A DataWindow retrieving 100,000 rows of 15 columns (char, number,
// decimal, date) beside SQLite's own step loop over the same query, both
// measured in the same run. Reports each time and the DataWindow's ratio
// to the raw loop.
#include <benchmark/benchmark.h>

#include "host/dw/datawindow.h"
#include "host/dw/definition.h"
#include "host/sql/transaction.h"
#include "retrieve_fixture.h"

namespace {
using namespace retrieve_fixture;
using host::dw::DataWindow;
using host::sql::Transaction;

// The object as the painter writes one: the same query, the table's key
// named so that rows need no rowid behind them.
constexpr const char* kObject = R"srd(release 8;
datawindow(units=0 timer_interval=0 color=16777215 processing=0 )
header(height=80 color="536870912" )
detail(height=84 color="536870912" )
table(column=(type=char(20) updatewhereclause=yes key=yes name=id dbname="cdimformation.id" )
 column=(type=char(100) updatewhereclause=yes name=cdname dbname="cdimformation.cdname" )
 column=(type=char(30) updatewhereclause=yes name=cdsort dbname="cdimformation.cdsort" )
 column=(type=char(30) updatewhereclause=yes name=cdtype dbname="cdimformation.cdtype" )
 column=(type=char(30) updatewhereclause=yes name=cdorigin dbname="cdimformation.cdorigin" )
 column=(type=char(10) updatewhereclause=yes name=cdmark dbname="cdimformation.cdmark" )
 column=(type=char(100) updatewhereclause=yes name=cdactor dbname="cdimformation.cdactor" )
 column=(type=char(50) updatewhereclause=yes name=cddirector dbname="cdimformation.cddirector" )
 column=(type=long updatewhereclause=yes name=cdnumber dbname="cdimformation.cdnumber" )
 column=(type=long updatewhereclause=yes name=rentnumber dbname="cdimformation.rentnumber" )
 column=(type=long updatewhereclause=yes name=totalnumber dbname="cdimformation.totalnumber" )
 column=(type=decimal(2) updatewhereclause=yes name=cash dbname="cdimformation.cash" )
 column=(type=number updatewhereclause=yes name=price dbname="cdimformation.price" )
 column=(type=date updatewhereclause=yes name=cddate dbname="cdimformation.cddate" )
 column=(type=char(100) updatewhereclause=yes name=daima dbname="cdimformation.daima" )
 retrieve="SELECT id, cdname, cdsort, cdtype, cdorigin, cdmark, cdactor, cddirector, cdnumber, rentnumber, totalnumber, cash, price, cddate, daima FROM cdimformation"
 update="cdimformation" updatewhere=0 updatekeyinplace=no )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="76" width="200" name=id )
column(band=detail id=2 tabsequence=20 x="220" y="4" height="76" width="400" name=cdname )
column(band=detail id=3 tabsequence=30 x="630" y="4" height="76" width="200" name=cdsort )
column(band=detail id=4 tabsequence=40 x="840" y="4" height="76" width="200" name=cdtype )
column(band=detail id=5 tabsequence=50 x="1050" y="4" height="76" width="200" name=cdorigin )
column(band=detail id=6 tabsequence=60 x="1260" y="4" height="76" width="100" name=cdmark )
column(band=detail id=7 tabsequence=70 x="1370" y="4" height="76" width="300" name=cdactor )
column(band=detail id=8 tabsequence=80 x="1680" y="4" height="76" width="300" name=cddirector )
column(band=detail id=9 tabsequence=90 x="1990" y="4" height="76" width="150" name=cdnumber )
column(band=detail id=10 tabsequence=100 x="2150" y="4" height="76" width="150" name=rentnumber )
column(band=detail id=11 tabsequence=110 x="2310" y="4" height="76" width="150" name=totalnumber )
column(band=detail id=12 tabsequence=120 x="2470" y="4" height="76" width="150" name=cash )
column(band=detail id=13 tabsequence=130 x="2630" y="4" height="76" width="150" name=price )
column(band=detail id=14 tabsequence=140 x="2790" y="4" height="76" width="250" name=cddate )
column(band=detail id=15 tabsequence=150 x="3050" y="4" height="76" width="300" name=daima )
)srd";

// The DataWindow's Retrieve beside the raw loop.
void BM_DataWindowRetrieve(benchmark::State& state) {
    auto parsed = host::dw::parseDefinition(host::String(kObject));
    if (!parsed.ok()) {
        state.SkipWithError(parsed.error ? parsed.error->message.c_str() : "the object does not parse");
        return;
    }
    DataWindow dw;
    dw.setDefinition(parsed.definition);
    compareToRaw(state, [&](Transaction& tx) {
        dw.setTransObject(&tx);
        return dw.retrieve();
    });
}

BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataWindowRetrieve)->Unit(benchmark::kMillisecond);

}  // namespace
