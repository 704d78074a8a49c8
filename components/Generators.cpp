// The signal generators and the generator mixer. A generator, while the project runs, computes
// its signal every period of its timer and hands it on from its output contact.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "components/ComponentBase.h"
#include "components/ComponentIds.h"
#include "components/Kinds.h"
#include "platform/com/Utf8.h"
#include "platform/win/Win.h"

namespace components {
namespace {

using com::Variant;

// Produces test signals from a window timer and sums such signals in a mixer. One class serves all
// the waveforms: at the start of a run it stamps the clock, loads samples if it needs them and
// starts the timer, and each tick turns the elapsed time into a sample, scales and shifts it,
// sends it and redraws. Property setters write the fields that the ticks read, so a new amplitude,
// offset or frequency acts on the next tick, while a new period or file name waits for the next
// start. The mixer has no timer and sends a new sum whenever an input value arrives.
constexpr std::int32_t kOutput = 1;
constexpr std::int32_t kInput = 2;
constexpr win::UINT kSignalTimer = 1;
constexpr std::int32_t kDefaultPeriodMs = 100;
constexpr double kChirpSweepSeconds = 10;
// The modulator's frequency as a share of the carrier's: for a 50 Hz carrier it is 5 Hz, so a
// radio pulse is five carrier cycles on, then five off.
constexpr double kModulationRatio = 0.1;
// One chip lasts one cycle of the generator's frequency, so at 1 Hz the code repeats every 13
// seconds.
constexpr int kBarkerCode[] = {1, 1, 1, 1, 1, -1, -1, 1, 1, -1, 1, -1, 1};

enum OwnProperty : com::DISPID {
    kAmplitude = kFirstOwnProperty,
    kFrequency,
    kOffset,
    kPeriod,
    kValue,
    kFileName,
};

// Rounding down rather than towards zero keeps a negative phase rising: -0.25 gives 0.75.
double Fraction(double x) { return x - std::floor(x); }

// The chip of the Barker code at a count of cycles of any sign or size; not finite gives 0.
int BarkerChip(double cycles) {
    const double length = static_cast<double>(std::size(kBarkerCode));
    // The remainder is taken in double because a very large count would not fit an integer, and
    // casting it would be undefined.
    double chip = std::fmod(std::floor(cycles), length);
    if (!std::isfinite(chip)) return 0;
    // fmod keeps the sign of its first argument: -0.5 cycles floors to -1, which becomes 12, the
    // last chip.
    if (chip < 0) chip += length;
    return kBarkerCode[static_cast<std::size_t>(chip)];
}

std::wstring ValueText(const std::wstring& caption, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.3f", value);
    return caption + L": " + text;
}

ContactSpec Output() { return SignalOutput(kOutput, L"Выход", L"Сигнал генератора"); }

ContactSpec Input(std::int32_t number, std::wstring name) {
    return SignalInput(number, std::move(name), L"Входной сигнал");
}

class Generator : public ComponentBase {
public:
    // The base is built before waveform_, so the contacts and the member table are chosen from the
    // parameter, not from the field.
    Generator(Waveform waveform, std::wstring caption)
        : ComponentBase(Members(waveform), std::move(caption), Contacts(waveform)), waveform_(waveform) {}

    std::wstring DisplayText() const override { return ValueText(Caption(), value_); }

protected:
    void OnRunState(bool running) override {
        if (!running) {
            win::KillTimer(Window(), kSignalTimer);
            return;
        }
        // Shape counts time from here, so a run begins at phase zero. The samples are read before
        // the timer starts, and read again at the next start, which picks up an edited file.
        startMs_ = win::TimerClock::NowMs();
        if (waveform_ == Waveform::File) LoadSamples();
        // A period of zero or less is raised to 1 ms; cast to unsigned as it stands, a negative
        // one would become a huge delay.
        win::SetTimer(Window(), kSignalTimer, static_cast<win::UINT>(std::max(periodMs_, 1)));
    }

    void OnTimer(win::UINT id) override {
        if (id != kSignalTimer) return;
        // Time comes from the clock and not from counting ticks, so late or dropped ticks do not
        // shift the phase.
        const double seconds = static_cast<double>(win::TimerClock::NowMs() - startMs_) / 1000.0;
        value_ = offset_ + amplitude_ * Shape(seconds);
        // Advanced after Shape has run, so the first tick of a new generator takes sample 0 of its
        // file.
        ++ticks_;
        SendOutput(kOutput, static_cast<float>(value_));
        Redraw();
    }

    // Only stores the value; the next tick scales it and sends it. Of several values that arrive
    // between two ticks, the last one counts.
    void OnInput(std::int32_t contact, float value, const std::wstring&) override {
        if (contact == kInput) input_ = value;
    }

private:
    static std::vector<ContactSpec> Contacts(Waveform waveform) {
        if (waveform == Waveform::Input) return {Output(), Input(kInput, L"Вход")};
        return {Output()};
    }

    // Both tables are built once, on the first call, and shared by all generators; they differ
    // only in the FileName row.
    static std::shared_ptr<const com::MemberTable> Members(Waveform waveform) {
        static const auto plain = Build(false);
        static const auto withFile = Build(true);
        return waveform == Waveform::File ? withFile : plain;
    }

    static std::shared_ptr<const com::MemberTable> Build(bool withFile) {
        using namespace com;
        auto t = std::make_shared<MemberTable>(CommonMembers(), L"Generator");
        // The row's lambdas outlive this function, so they capture the field pointer by value;
        // only this helper itself refers to the local t.
        const auto real = [&t](DISPID id, const wchar_t* name, const wchar_t* doc, double Generator::*field) {
            t->Property<Generator>(id, name, VT_R4, doc, [field](Generator& g) { return Variant(static_cast<float>(g.*field)); },
                                   [field](Generator& g, const Variant& v) { g.*field = v.ToR4(); });
        };
        real(kAmplitude, L"Amplitude", L"Amplitude of the signal", &Generator::amplitude_);
        real(kFrequency, L"Frequency", L"Frequency, Hz", &Generator::frequency_);
        real(kOffset, L"Offset", L"Constant added to the signal", &Generator::offset_);
        t->Property<Generator>(kPeriod, L"Period", VT_I4, L"Update period, ms", [](Generator& g) { return Variant(g.periodMs_); },
                               [](Generator& g, const Variant& v) { g.periodMs_ = v.ToI4(); });
        t->Property<Generator>(kValue, L"Value", VT_R4, L"Current value",
                               [](Generator& g) { return Variant(static_cast<float>(g.value_)); }, {}, Listing::Hidden);
        if (withFile) {
            t->Property<Generator>(kFileName, L"FileName", VT_BSTR, L"Text file of samples, one a line",
                                   [](Generator& g) { return Variant(g.fileName_); },
                                   [](Generator& g, const Variant& v) { g.fileName_ = v.ToWString(); });
        }
        return t;
    }

    // The waveform, from -1 to 1 for the periodic ones, at a time in seconds since the start.
    double Shape(double seconds) {
        const double cycles = frequency_ * seconds;
        const double sweep = std::fmod(seconds, kChirpSweepSeconds);
        switch (waveform_) {
        case Waveform::Sinus: return std::sin(2 * std::numbers::pi * cycles);
        case Waveform::Saw: return 2 * Fraction(cycles) - 1;
        case Waveform::Impulse: return Fraction(cycles) < 0.5 ? 1 : 0;
        case Waveform::RadioImpulse:
            return Fraction(cycles * kModulationRatio) < 0.5 ? std::sin(2 * std::numbers::pi * cycles) : 0;
        case Waveform::Noise:
            // A linear congruential generator that relies on unsigned wrap-around. Its lowest bits
            // repeat quickly, so the sample is taken from bit 8 up. From the seed 1 the first
            // sample is 50814 / 32767.5 - 1, about 0.551.
            noise_ = noise_ * 1103515245u + 12345u;
            return static_cast<double>((noise_ >> 8) & 0xFFFF) / 32767.5 - 1;
        case Waveform::LinearChirp:
            // The phase is the integral of a frequency that rises linearly by frequency_ over a
            // sweep: at 1 Hz it climbs to 2 Hz in ten seconds, then starts again.
            return std::sin(2 * std::numbers::pi * frequency_ * (sweep + sweep * sweep / (2 * kChirpSweepSeconds)));
        case Waveform::LogChirp:
            return std::sin(2 * std::numbers::pi * frequency_ * kChirpSweepSeconds * (std::exp2(sweep / kChirpSweepSeconds) - 1));
        case Waveform::Am:
            // The envelope runs from 0.5 to 1.5, so dividing by 1.5 keeps the peak at 1.
            return (1 + 0.5 * std::sin(2 * std::numbers::pi * cycles * kModulationRatio)) * std::sin(2 * std::numbers::pi * cycles) / 1.5;
        case Waveform::Fm:
            // Five radians of deviation at a tenth of the carrier's frequency swing the momentary
            // frequency by half: a 10 Hz carrier moves between 5 and 15 Hz.
            return std::sin(2 * std::numbers::pi * cycles + 5 * std::sin(2 * std::numbers::pi * cycles * kModulationRatio));
        case Waveform::Barker:
            return BarkerChip(cycles);
        case Waveform::File:
            // The samples loop, one a tick whatever the frequency; the empty test also prevents a
            // remainder by zero.
            return samples_.empty() ? 0 : samples_[ticks_ % samples_.size()];
        case Waveform::Input:
            return input_;
        }
        return 0;
    }

    // A file that cannot be read gives no samples, and the generator then holds its offset.
    void LoadSamples() {
        // Cleared first, so a failed load does not leave the samples of the previous run.
        samples_.clear();
        std::ifstream in(com::WideToUtf8(fileName_));
        // Reading stops at the first token that is not a number and keeps the samples before it.
        double sample = 0;
        while (in >> sample) samples_.push_back(sample);
    }

    Waveform waveform_;
    double amplitude_ = 1;
    double frequency_ = 1;
    double offset_ = 0;
    std::int32_t periodMs_ = kDefaultPeriodMs;
    double value_ = 0;
    double input_ = 0;
    std::uint64_t startMs_ = 0;
    std::size_t ticks_ = 0;
    std::uint32_t noise_ = 1;
    std::wstring fileName_;
    std::vector<double> samples_;
};

// Mixes the generators linked to its inputs 2 to 14 (each input takes one generator kind,
// which the program enforces) into the sum on its output.
class GeneratorAll : public ComponentBase {
public:
    static constexpr std::int32_t kFirstInput = 2;
    static constexpr std::int32_t kLastInput = 14;

    // Indexed directly by contact number, hence 15 slots; slots 0 and 1 are never written and add
    // nothing to the sum.
    GeneratorAll() : ComponentBase(Members(), L"Генератор сигналов", Contacts()), inputs_(kLastInput + 1, 0.0f) {}

    std::wstring DisplayText() const override { return ValueText(Caption(), Sum()); }

protected:
    void OnInput(std::int32_t contact, float value, const std::wstring&) override {
        if (contact < kFirstInput || contact > kLastInput) return;
        inputs_[static_cast<std::size_t>(contact)] = value;
        SendOutput(kOutput, Sum());
    }

private:
    static std::vector<ContactSpec> Contacts() {
        std::vector<ContactSpec> contacts{Output()};
        for (std::int32_t n = kFirstInput; n <= kLastInput; ++n) {
            ContactSpec input = Input(n, L"Вход " + std::to_wstring(n));
            // Spreads the inputs evenly with a gap at both ends: contact 2 lies at 1/14 and
            // contact 14 at 13/14.
            input.y = static_cast<float>(n - kFirstInput + 1) / (kLastInput - kFirstInput + 2);
            contacts.push_back(input);
        }
        return contacts;
    }

    static std::shared_ptr<const com::MemberTable> Members() {
        using namespace com;
        static const auto table = [] {
            auto t = std::make_shared<MemberTable>(CommonMembers(), L"GeneratorAll");
            t->Property<GeneratorAll>(kValue, L"Value", VT_R4, L"Sum of the inputs",
                                      [](GeneratorAll& g) { return Variant(g.Sum()); }, {}, Listing::Hidden);
            return t;
        }();
        return table;
    }

    float Sum() const {
        float sum = 0;
        for (const float input : inputs_) sum += input;
        return sum;
    }

    std::vector<float> inputs_;
};

}  // namespace

com::DispatchPtr MakeGenerator(Waveform waveform, std::wstring caption) {
    return com::MakeDispatch<Generator>(waveform, std::move(caption));
}

com::DispatchPtr MakeGeneratorAll() { return com::MakeDispatch<GeneratorAll>(); }

}  // namespace components
