#pragma once

#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

namespace qc::ui {

// The program's files hold one Windows-1252 byte a character, and anything else would be
// stored as "?" while the box went on showing it. A box fitted with this refuses such
// characters as they are typed or pasted, so what is shown is what is stored; the rest of
// the typed or pasted text is kept.
class Cp1252Validator final : public QValidator {
public:
    explicit Cp1252Validator(QObject* parent = nullptr);

    // Removes what cannot be stored from `input`, moving `pos` back by what went before it.
    State validate(QString& input, int& pos) const override;
};

// Fits a one-line box with the validator.
void RefuseOutsideCp1252(QLineEdit* box);
// Makes a multi-line box drop what cannot be stored whenever its text changes. Fit the
// box before connecting anything else to its textChanged, so the others see the kept text.
void RefuseOutsideCp1252(QPlainTextEdit* box);

// The user is told once a session why a character was left out; this starts a new
// session's count, as each test is a session of its own.
void ForgetCp1252Notice();

} // namespace qc::ui
