#pragma once
// The methods a dialog offers page script as its external object: each with its parameter
// types and its result type. Arguments arrive as page script passed them and are coerced to
// the declared types before the method runs, as the hosted script engine's dispatch did: an
// integer parameter takes a number (rounded to the nearest integer, halves to even) or the
// text of one, a text parameter takes a number as its decimal text, a boolean takes a number
// or "true"/"false". Method names compare without regard to case.
#include "ExternalValue.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VMK {

// Dispatch types of parameters and results: signed 32-bit, unsigned 32-bit, 16-bit integer,
// text, boolean, and no result.
enum class ExternalType { I4, UI4, I2, BSTR, BOOL, none };

enum class ExternalCallStatus {
    ok,
    unknownMethod,       // no method of that name
    wrongArgumentCount,  // more or fewer arguments than parameters
    typeMismatch,        // an argument cannot become its parameter's type
    overflow,            // an integer argument lies outside its parameter's range
    failed,              // the method ran into an error it did not handle; logged, nothing more
};

class ExternalMethodTable {
public:
    // Receives the arguments coerced: integers as numbers, texts as texts, booleans as
    // booleans. Answers the result, which the table coerces to the result type.
    using Body = std::function<ExternalValue(const std::vector<ExternalValue>& arguments)>;

    // Adds or replaces the method.
    void add(const std::wstring& name, std::vector<ExternalType> parameters, ExternalType result, Body body);
    bool contains(const std::wstring& name) const;
    // Coerces the arguments and runs the method; `result` is set only on ok. Every page call
    // enters the program here: an exception the method lets out is logged and answered as
    // failed, so that nothing a page sends can end the dialog.
    ExternalCallStatus invoke(const std::wstring& name, const std::vector<ExternalValue>& arguments,
                              ExternalValue& result) const;

    // Coerces one value to a type; any status but ok says why it cannot.
    static ExternalCallStatus coerce(const ExternalValue& value, ExternalType type, ExternalValue& coerced);

private:
    struct Method {
        std::vector<ExternalType> parameters;
        ExternalType result = ExternalType::none;
        Body body;
    };
    struct CaseInsensitiveLess {
        bool operator()(const std::wstring& left, const std::wstring& right) const;
    };

    std::map<std::wstring, Method, CaseInsensitiveLess> m_methods; // by name
};

} // namespace VMK
