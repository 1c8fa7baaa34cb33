#pragma once

// A rendered output kept as a line of a text fixture (a hash of every sample, the peak, the RMS of
// every block and a spread of sampled values), so that a later engine's output can be compared with
// one rendered before a rewrite: bit for bit through the hash, or within a tolerance through the rest.

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace outputfixture
{

/** What the fixture keeps of one rendered output. */
struct Summary
{
    std::uint64_t hash = 0;
    double peak = 0.0;
    std::vector<double> blockRms;
    std::vector<double> sampled;
};

inline Summary summarise (const juce::AudioBuffer<float>& out, int numSampled = 256, int blockSize = 4096)
{
    Summary m;
    std::uint64_t h = 1469598103934665603ull;
    const int n = out.getNumSamples();
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        const float* x = out.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i, sizeof (bits));
            h = (h ^ bits) * 1099511628211ull;
            m.peak = std::max (m.peak, (double) std::abs (x[i]));
        }
        for (int b = 0; b < n; b += blockSize)
        {
            double acc = 0.0;
            const int e = std::min (n, b + blockSize);
            for (int i = b; i < e; ++i)
                acc += (double) x[i] * x[i];
            m.blockRms.push_back (std::sqrt (acc / (e - b)));
        }
    }
    m.hash = h;
    for (int k = 0; k < numSampled; ++k)
    {
        const int ch = k % out.getNumChannels();
        const int i = (int) ((std::int64_t) k * 7919 * 97 % n);
        m.sampled.push_back (out.getSample (ch, i));
    }
    return m;
}

/** Writes named summaries, one a line, after a comment header. */
inline void write (const char* path, const std::string& header, const std::vector<std::pair<std::string, Summary>>& items)
{
    std::ofstream f (path);
    f << header;
    char buffer[64];
    for (const auto& [name, m] : items)
    {
        std::snprintf (buffer, sizeof (buffer), "%016" PRIx64, m.hash);
        f << name << ' ' << buffer;
        const auto put = [&] (double v) { std::snprintf (buffer, sizeof (buffer), " %.17g", v); f << buffer; };
        put (m.peak);
        f << ' ' << m.blockRms.size();
        for (auto v : m.blockRms)
            put (v);
        f << ' ' << m.sampled.size();
        for (auto v : m.sampled)
        {
            // Sampled values are floats: nine digits give them back exactly.
            std::snprintf (buffer, sizeof (buffer), " %.9g", v);
            f << buffer;
        }
        f << '\n';
    }
}

inline std::map<std::string, Summary> read (const std::string& path)
{
    std::map<std::string, Summary> result;
    std::ifstream f (path);
    std::string line;
    while (std::getline (f, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in (line);
        std::string name, hash;
        Summary m;
        size_t count = 0;
        in >> name >> hash >> m.peak >> count;
        m.hash = std::strtoull (hash.c_str(), nullptr, 16);
        m.blockRms.resize (count);
        for (auto& v : m.blockRms)
            in >> v;
        in >> count;
        m.sampled.resize (count);
        for (auto& v : m.sampled)
            in >> v;
        if (in)
            result[name] = m;
    }
    return result;
}

/** The number of values further apart than the tolerance, with the first of them named. */
inline ::testing::AssertionResult allNear (const std::vector<double>& now, const std::vector<double>& before,
                                           double tolerance, const char* what)
{
    if (now.size() != before.size())
        return ::testing::AssertionFailure() << what << ": " << now.size() << " values, " << before.size() << " before";

    int bad = 0;
    size_t first = 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (! (std::abs (now[i] - before[i]) <= tolerance) && bad++ == 0)
            first = i;

    if (bad == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " " << what << " values off by more than " << tolerance << ", first "
                                         << first << ": " << now[first] << " against " << before[first];
}

/** Peak, every block's RMS and every sampled value within the tolerance; the hash too when exact. */
inline void expectMatches (const Summary& now, const Summary& before, bool exact, double tolerance = 1.0e-5)
{
    if (exact)
        EXPECT_EQ (now.hash, before.hash) << "not the same samples bit for bit";

    EXPECT_NEAR (now.peak, before.peak, tolerance);
    EXPECT_TRUE (allNear (now.blockRms, before.blockRms, tolerance, "block RMS"));
    EXPECT_TRUE (allNear (now.sampled, before.sampled, tolerance, "sampled"));
}

/**
    The test of a fixture: with the environment variable `writeVariable` set to a file, renders
    every case and writes them there (and skips); otherwise renders every case and compares it with
    the fixture's line of its name, which must be audible (peak above 0.05) for the comparison to mean
    something. `render (k)` gives a case's output, `exact (k)` whether it must match bit for bit.
*/
template <typename Case, typename Render, typename Exact>
void compareWithFixture (const std::vector<Case>& cases, const std::string& fixturePath, const char* writeVariable,
                         const std::string& header, int numSampled, Render&& render, Exact&& exact)
{
    if (const char* path = std::getenv (writeVariable))
    {
        std::vector<std::pair<std::string, Summary>> items;
        for (const auto& k : cases)
            items.emplace_back (k.name, summarise (render (k), numSampled));
        write (path, header, items);
        GTEST_SKIP() << "fixture written to " << path;
    }

    const auto fixture = read (fixturePath);
    ASSERT_EQ (fixture.size(), cases.size()) << "missing or short fixture " << fixturePath;

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        const auto& before = fixture.at (k.name);
        ASSERT_GT (before.peak, 0.05);
        expectMatches (summarise (render (k), numSampled), before, exact (k));
    }
}

} // namespace outputfixture
