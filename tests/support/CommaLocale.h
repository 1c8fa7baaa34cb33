#pragma once

#include <locale>
#include <sstream>
#include <string>

namespace testing_support
{

/** Makes the global C++ locale one with a decimal comma (as some hosts do) for its lifetime.
    `active()` tells whether the change really reached std::ostream. */
class CommaLocale
{
public:
    CommaLocale() : previous (std::locale::global (std::locale (std::locale::classic(), new Comma))) {}
    ~CommaLocale() { std::locale::global (previous); }

    CommaLocale (const CommaLocale&) = delete;
    CommaLocale& operator= (const CommaLocale&) = delete;

    static bool active()
    {
        std::ostringstream probe;
        probe << 1.5;
        return probe.str() == "1,5";
    }

private:
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };

    std::locale previous;
};

} // namespace testing_support
