// What the octave chain remembers of the note it is reading: its age and its history.
#pragma once

namespace qx {

// NoteRecord: the one record of the note's state that the octave rules
// read; the OctaveChain owns it and writes it at two points of each
// spectrum. All zero at start, which is silence before any note.
struct NoteRecord {
    // What the last spectrum's candidate came to, after review (before the
    // estimator): written as each review ends; read, then cleared, as the
    // next begins.
    struct Spectrum {
        bool heard = false;     // a candidate survived review
        int doubts = 0;         // onset spectra withheld in a row, ending with it
        bool sparse = false;    // withheld for holding too few peaks
        float lowered = 0.0f;   // the fundamental it was lowered to, bins; 0 if it was not
        float withheld = 0.0f;  // the candidate it withheld, bins; 0 if it did not
    };
    Spectrum last;

    // The note as the estimator reported it: written after each decision.
    float lastFreq = 0.0f;  // the last reported pitch, Hz; 0 before any
    int sinceReport = 0;    // spectra since the last report
    int held = 0;           // reports in a row within a quarter tone of the one before
    // The power of the last spectrum (below half the rate): a rise of
    // more than kAttackRise is a new attack. Written as each review ends.
    float power = 0.0f;
};

}  // namespace qx
