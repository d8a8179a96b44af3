// SPDX-License-Identifier: MIT
// A small JSON reader for the tests: enough for what tolvenar-headless prints.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A parsed JSON value held as a tagged record. `type` says which field below holds the value, and
// the other fields keep their defaults. So Int, Str and the rest read a default rather than throw
// when the type does not match.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> array;
    std::map<std::string, Json> object;

    // A missing key throws runtime_error naming the key, so a test reading an absent field fails
    // with that name.
    const Json& operator[](const std::string& key) const {
        auto it = object.find(key);
        if (it == object.end()) throw std::runtime_error("no key " + key);
        return it->second;
    }
    // vector::at throws std::out_of_range for an index past the end.
    const Json& operator[](size_t i) const { return array.at(i); }
    bool Has(const std::string& key) const { return object.count(key) != 0; }
    // Arrays give their element count; every other type gives its member count, which is 0 for a
    // string, number, bool or null.
    size_t Size() const { return type == Type::Array ? array.size() : object.size(); }
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    int Int() const { return static_cast<int>(number); }
    double Num() const { return number; }
    bool Bool() const { return boolean; }
    const std::string& Str() const { return string; }
};

class JsonReader {
public:
    // Reads one value, then allows only whitespace after it. For "1 2" pos_ stops at the 2, so
    // Parse throws.
    static Json Parse(const std::string& text) {
        JsonReader r(text);
        Json v = r.Value();
        r.Blank();
        if (r.pos_ != text.size()) throw std::runtime_error("trailing text in JSON: " + text);
        return v;
    }

private:
    // Keeps a reference to the text, so the text must outlive the reader. Parse meets this by
    // creating and using the reader within one call.
    explicit JsonReader(const std::string& t) : t_(t) {}

    void Blank() {
        while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\n' || t_[pos_] == '\t' || t_[pos_] == '\r')) pos_++;
    }
    // Skips whitespace before looking, so Expect, Value and the loops all test the next
    // significant character. Reaching the end of the text throws rather than returning a sentinel.
    char Peek() {
        Blank();
        if (pos_ >= t_.size()) throw std::runtime_error("JSON ends early");
        return t_[pos_];
    }
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("JSON: expected ") + c + " at " + std::to_string(pos_));
        pos_++;
    }
    // Matches a literal at pos_ without skipping whitespace, so it relies on the Peek call in
    // Value. On a mismatch pos_ is left where it was.
    bool Word(const char* w) {
        const std::string s(w);
        if (t_.compare(pos_, s.size(), s) == 0) {
            pos_ += s.size();
            return true;
        }
        return false;
    }
    std::string String() {
        Expect('"');
        std::string out;
        while (pos_ < t_.size() && t_[pos_] != '"') {
            char c = t_[pos_++];
            if (c == '\\') {
                char e = t_[pos_++];
                if (e == 'u') {
                    out += static_cast<char>(std::stoi(t_.substr(pos_, 4), nullptr, 16));
                    pos_ += 4;
                } else {
                    out += e == 'n' ? '\n' : e;
                }
            } else {
                out += c;
            }
        }
        // The loop stops only on a quote or at the end of the text, so this throws only when the
        // text ends inside the string.
        Expect('"');
        return out;
    }
    // Objects, arrays and strings are chosen by their opening character. Next come the three
    // literals, and anything else is read as a number.
    Json Value() {
        Json v;
        const char c = Peek();
        if (c == '{') {
            v.type = Json::Type::Object;
            pos_++;
            if (Peek() == '}') {
                pos_++;
                return v;
            }
            for (;;) {
                std::string key = String();
                Expect(':');
                // A repeated key overwrites the earlier one: {"a":1,"a":2} reads a as 2.
                v.object[key] = Value();
                if (Peek() == ',') {
                    pos_++;
                    continue;
                }
                Expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.type = Json::Type::Array;
            pos_++;
            if (Peek() == ']') {
                pos_++;
                return v;
            }
            for (;;) {
                v.array.push_back(Value());
                if (Peek() == ',') {
                    pos_++;
                    continue;
                }
                Expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.type = Json::Type::String;
            v.string = String();
            return v;
        }
        if (Word("true")) {
            v.type = Json::Type::Bool;
            v.boolean = true;
            return v;
        }
        if (Word("false")) {
            v.type = Json::Type::Bool;
            return v;
        }
        if (Word("null")) return v;
        size_t used = 0;
        v.type = Json::Type::Number;
        // stod reports how many characters it consumed, which advances pos_. Text that is not a
        // number makes stod throw std::invalid_argument.
        v.number = std::stod(t_.substr(pos_), &used);
        pos_ += used;
        return v;
    }

    // pos_ is the index of the next unread character of t_.
    const std::string& t_;
    size_t pos_ = 0;
};
