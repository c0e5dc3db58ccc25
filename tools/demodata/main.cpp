// sobrela-demodata: prints SQL that fills the sales tables with reproducible demo data.

#include "CivilDate.h"
#include "DemoData.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

using namespace Sobrela;

namespace {

// Turns the command line into one set of options, then generates the data and streams it as SQL to
// standard output. Values are checked as they are read, and rules between options only after the
// loop, so option order does not matter. Messages about errors go to standard error, which keeps
// them out of a redirected SQL file. The exit status is 0 on success or help, 1 when writing fails
// and 2 for bad usage.
const char *const kUsage
    = "Usage: sobrela-demodata [options] > demo.sql\n"
      "\n"
      "Prints INSERT statements for the tables cadfunc, cadprod, cadcliente, cadtabprecos,\n"
      "tabprecositens, variacaopreco, cadformapagamento, pedido and pedidoitens, to be\n"
      "loaded with the mariadb client into a database made from db/schema.sql.\n"
      "The same options always give the same output.\n"
      "\n"
      "Options:\n"
      "  --seed N                 seed of the pseudo-random data (default 1)\n"
      "  --today YYYY-MM-DD       the day the 90 days of orders end on (default: today)\n"
      "  --items N                number of order items (default 10000)\n"
      "  --bulk-items N           N extra items, all listed by the item search for the\n"
      "                           salesperson below within the last 30 days\n"
      "  --bulk-salesperson CODE  codfunc of the bulk items (needed with --bulk-items)\n"
      "  --help                   show this text\n";

std::optional<long long> parseInteger(const std::string &text, long long min, long long max)
{
    // strtoll would skip leading blanks and accept a plus sign; this test turns both away. A lone
    // "-" passes here but fails below, because nothing is converted and end still points at the
    // minus.
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9')))
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max)
        return std::nullopt;
    return value;
}

int usageError(const std::string &message)
{
    std::cerr << "sobrela-demodata: " << message << "\nTry 'sobrela-demodata --help'.\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    DemoData::Options options;
    std::optional<CivilDate> today;
    bool haveBulkSalesperson = false;

    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::optional<std::string> value;
        const auto equals = name.find('=');
        // Splits the joined form: "--seed=5" becomes name "--seed" and value "5". With "--seed="
        // the value is present but empty, so the next argument is not consumed and the parser
        // rejects the empty text.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        if (name == "--help" || name == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (name != "--seed" && name != "--today" && name != "--items" && name != "--bulk-items"
            && name != "--bulk-salesperson")
            return usageError("unknown option '" + name + "'");
        if (!value) {
            if (i + 1 >= argc)
                return usageError("option " + name + " needs a value");
            // Advancing i here keeps the loop from reading the value as an option; a negative code
            // such as -3 is therefore taken as a value.
            value = argv[++i];
        }

        if (name == "--seed") {
            const auto seed = parseInteger(*value, 0, INT64_MAX);
            if (!seed)
                return usageError("--seed needs a non-negative integer");
            options.seed = static_cast<std::uint64_t>(*seed);
        } else if (name == "--today") {
            today = CivilDate::parse(*value);
            if (!today)
                return usageError("--today needs a date as YYYY-MM-DD");
        } else if (name == "--items") {
            const auto items = parseInteger(*value, 0, 100000000);
            if (!items)
                return usageError("--items needs an integer from 0 to 100000000");
            options.items = static_cast<long>(*items);
        } else if (name == "--bulk-items") {
            const auto items = parseInteger(*value, 0, 100000000);
            if (!items)
                return usageError("--bulk-items needs an integer from 0 to 100000000");
            options.bulkItems = static_cast<long>(*items);
        } else {
            // Only --bulk-salesperson can reach this branch, since unknown names were turned away
            // above. A new option needs its own branch before it.
            const auto code = parseInteger(*value, INT32_MIN, INT32_MAX);
            if (!code)
                return usageError("--bulk-salesperson needs a 32-bit integer code");
            options.bulkSalesperson = static_cast<int>(*code);
            // A separate flag is needed because 0 is both the default and a code the user may
            // give.
            haveBulkSalesperson = true;
        }
    }
    if (options.bulkItems > 0 && !haveBulkSalesperson)
        return usageError("--bulk-items needs --bulk-salesperson");
    options.today = today ? *today : CivilDate::today();

    std::ios::sync_with_stdio(false);
    DemoData(options).writeSql(std::cout);
    std::cout.flush();
    // Buffered output may fail only when it is flushed, for example on a full disk, so the stream
    // is tested after the flush.
    if (!std::cout) {
        std::cerr << "sobrela-demodata: could not write the output\n";
        return 1;
    }
    return 0;
}
