/*
 * Checks the linear ramp: it reaches its target after exactly the set number of next() calls, a
 * repeated target leaves the running ramp alone while a new one restarts from the current value, a
 * zero length jumps at once, and its approximate comparison ignores tiny differences.
 */
#include "engine/dsp/LinearRamp.h"

#include <gtest/gtest.h>

using ql::LinearRamp;

TEST (LinearRamp, ReachesTargetExactlyAfterLengthSteps)
{
    LinearRamp r;
    r.setLength (4);
    r.setCurrentAndTarget (0.0f);
    r.setTarget (1.0f);
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f };
    for (float e : expected)
        EXPECT_FLOAT_EQ (r.next(), e);
    EXPECT_FALSE (r.isRamping());
}

TEST (LinearRamp, SameTargetDoesNotRestartAndNewTargetStartsFromCurrent)
{
    LinearRamp r;
    r.setLength (10);
    r.setCurrentAndTarget (0.0f);
    r.setTarget (1.0f);
    for (int i = 0; i < 5; ++i)
        r.next();
    r.setTarget (1.0f); // unchanged: the running ramp continues
    EXPECT_EQ (r.getStepsLeft(), 5);
    r.setTarget (0.0f); // restarts from 0.5 over the full length
    EXPECT_EQ (r.getStepsLeft(), 10);
    // From 0.5 toward 0 over 10 steps, each step is -0.05, so the first next() gives 0.45.
    EXPECT_NEAR (r.next(), 0.45f, 1e-6f);
}

TEST (LinearRamp, ZeroLengthJumps)
{
    LinearRamp r;
    r.setLengthSeconds (0.0001, 1000.0); // floor(0.1) = 0 samples
    EXPECT_EQ (r.getLength(), 0);
    r.setTarget (0.7f);
    EXPECT_FLOAT_EQ (r.getCurrent(), 0.7f);
    EXPECT_FLOAT_EQ (r.next(), 0.7f);
}

TEST (LinearRamp, ApproximateEquality)
{
    EXPECT_TRUE (LinearRamp::approximatelyEqual (1.0f, 1.0f + 1.0e-8f));
    EXPECT_FALSE (LinearRamp::approximatelyEqual (1.0f, 1.001f));
    EXPECT_TRUE (LinearRamp::approximatelyEqual (0.0f, 1.0e-40f));
}
