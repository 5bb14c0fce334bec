/*
 * Gives tests an equaliser band that keeps its values in plain members. The setters store a new
 * value before they emit, so a slot that reads the band sees the new one, and they stay silent
 * when nothing changes. The second class adds the on and used switches that the first leaves to
 * the base class.
 */
#pragma once

#include "RVEQDrawable.h"

// A band as a host would implement one; on and used keep the base class's behaviour.
class TestDrawable : public RVEQDrawable
{
    Q_OBJECT

public:
    // A plain TestDrawable has no setter of its own for p_on, so the state given here stays.
    explicit TestDrawable(RVEQConstants::RVEQBandType p_type = RVEQConstants::RVEQTypeBell,
        double p_frequency = 1000, double p_gain = 0, double p_q = 1,
        CorvanConstants::RVBOOL p_on = CorvanConstants::RVYES, QObject* p_parent = nullptr)
        : RVEQDrawable(p_parent)
        , m_type(p_type)
        , m_frequency(p_frequency)
        , m_gain(p_gain)
        , m_q(p_q)
        , m_on(p_on)
    {
    }

    RVEQConstants::RVEQBandType type() const override { return m_type; }
    void setType(RVEQConstants::RVEQBandType p_type) override
    {
        if (m_type == p_type)
            return;
        m_type = p_type;
        emit typeChanged();
    }
    int typeInt() const override { return m_type; }
    double frequency() const override { return m_frequency; }
    void setFrequency(double p_frequency) override
    {
        if (qFuzzyCompare(m_frequency, p_frequency))
            return;
        m_frequency = p_frequency;
        emit frequencyChanged();
    }
    double gain() const override { return m_gain; }
    void setGain(double p_gain) override
    {
        // The comparison is relative to the smaller value. From 0 there is no tolerance at all: 0
        // to 0 is unchanged, while 0 to any other gain emits.
        if (qFuzzyCompare(m_gain, p_gain))
            return;
        m_gain = p_gain;
        emit gainChanged();
    }
    double q() const override { return m_q; }
    void setQ(double p_q) override
    {
        if (qFuzzyCompare(m_q, p_q))
            return;
        m_q = p_q;
        emit qChanged();
    }
    CorvanConstants::RVBOOL on() const override { return m_on; }
    RVEQConstants::RVEQBandStruct bandStruct() const override
    {
        ++bandStructCalls;
        return {m_type, m_frequency, m_gain, m_q};
    }

    // Mutable because bandStruct() is const. Nothing here resets it, so a test compares it with an
    // earlier reading or with a fresh band's 0.
    mutable int bandStructCalls = 0;

protected:
    RVEQConstants::RVEQBandType m_type;
    double m_frequency;
    double m_gain;
    double m_q;
    CorvanConstants::RVBOOL m_on;
};

// A band that can be switched on and off and left unused.
class SwitchableDrawable : public TestDrawable
{
    Q_OBJECT

public:
    using TestDrawable::TestDrawable;

    void setOn(CorvanConstants::RVBOOL p_on) override
    {
        if (m_on == p_on)
            return;
        m_on = p_on;
        emit onChanged();
    }
    bool used() const override { return m_used; }
    void setUsed(bool p_used) override
    {
        if (m_used == p_used)
            return;
        m_used = p_used;
        emit usedChanged();
    }

private:
    bool m_used = true;
};
