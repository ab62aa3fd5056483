#pragma once
// A scoped latch: remembers a variable's value on construction, sets a new one, and writes the
// remembered value back when it goes out of scope (on every exit path).

template <typename T>
class LatchRestore {
public:
    LatchRestore(T& variable, const T& value) : m_variable(variable), m_saved(variable) { m_variable = value; }
    ~LatchRestore() { m_variable = m_saved; }
    LatchRestore(const LatchRestore&) = delete;
    LatchRestore& operator=(const LatchRestore&) = delete;

private:
    T& m_variable;
    T m_saved;
};
