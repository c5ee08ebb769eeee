// The external object's methods take arguments as page script passes them and coerce them to
// the declared types, as the hosted script engine did.
#include <dialog/ExternalMethodTable.h>

#include <gtest/gtest.h>

#include <new>

namespace {

using VMK::ExternalCallStatus;
using VMK::ExternalMethodTable;
using VMK::ExternalType;
using VMK::ExternalValue;

// Each row gives a declared parameter type, the argument as page script passes it, the status
// invoke should answer and, when that status is ok, the value the method should receive after
// coercion.
TEST(ExternalMethodTableTest, ArgumentsAreCoercedToTheDeclaredTypes)
{
    // A row whose call must fail leaves coerced empty; that value is never compared.
    struct Case {
        const char* what;
        ExternalType type;
        ExternalValue argument;
        ExternalCallStatus status;
        ExternalValue coerced;
    };
    // Worked numbers: 2.5 goes to 2 and 3.5 to 4 because halves round to the even neighbour;
    // 2147483648 is one past the largest I4, 32768 one past the largest I2, and 4294967295 is the
    // largest UI4; true becomes -1, all bits set, as a script engine's true does.
    const Case cases[] = {
        {"number to I4", ExternalType::I4, ExternalValue::number(12), ExternalCallStatus::ok, ExternalValue::number(12)},
        {"text to I4", ExternalType::I4, ExternalValue::text(L"12"), ExternalCallStatus::ok, ExternalValue::number(12)},
        {"blanks around", ExternalType::I4, ExternalValue::text(L" -7 "), ExternalCallStatus::ok,
         ExternalValue::number(-7)},
        {"half to even down", ExternalType::I4, ExternalValue::number(2.5), ExternalCallStatus::ok,
         ExternalValue::number(2)},
        {"half to even up", ExternalType::I4, ExternalValue::text(L"3.5"), ExternalCallStatus::ok,
         ExternalValue::number(4)},
        {"not a number", ExternalType::I4, ExternalValue::text(L"12px"), ExternalCallStatus::typeMismatch, {}},
        {"empty text", ExternalType::I4, ExternalValue::text(L""), ExternalCallStatus::typeMismatch, {}},
        {"I4 overflow", ExternalType::I4, ExternalValue::number(2147483648.0), ExternalCallStatus::overflow, {}},
        {"UI4 negative", ExternalType::UI4, ExternalValue::text(L"-1"), ExternalCallStatus::overflow, {}},
        {"UI4 top", ExternalType::UI4, ExternalValue::number(4294967295.0), ExternalCallStatus::ok,
         ExternalValue::number(4294967295.0)},
        {"I2 range", ExternalType::I2, ExternalValue::number(32768), ExternalCallStatus::overflow, {}},
        {"true to I4", ExternalType::I4, ExternalValue::boolean(true), ExternalCallStatus::ok,
         ExternalValue::number(-1)},
        {"number to text", ExternalType::BSTR, ExternalValue::number(5), ExternalCallStatus::ok,
         ExternalValue::text(L"5")},
        {"fraction to text", ExternalType::BSTR, ExternalValue::number(0.5), ExternalCallStatus::ok,
         ExternalValue::text(L"0.5")},
        {"text to BOOL", ExternalType::BOOL, ExternalValue::text(L"TRUE"), ExternalCallStatus::ok,
         ExternalValue::boolean(true)},
        {"number to BOOL", ExternalType::BOOL, ExternalValue::number(0), ExternalCallStatus::ok,
         ExternalValue::boolean(false)},
        {"word to BOOL", ExternalType::BOOL, ExternalValue::text(L"yes"), ExternalCallStatus::typeMismatch, {}},
    };
    for (const Case& c : cases) {
        // A fresh table for each row, so every row registers its own "m" with one parameter of
        // that row's type.
        ExternalMethodTable table;
        ExternalValue received;
        // The handler copies its only argument out through the captured reference and returns an
        // empty value, since the declared result type is none.
        table.add(L"m", {c.type}, ExternalType::none, [&received](const std::vector<ExternalValue>& arguments) {
            received = arguments[0];
            return ExternalValue();
        });
        ExternalValue result;
        // The row's label follows any failure message so a failing row can be told apart from the
        // others.
        EXPECT_EQ(table.invoke(L"m", {c.argument}, result), c.status) << c.what;
        // Only rows expected to succeed compare what the handler received; the others check the
        // status alone.
        if (c.status == ExternalCallStatus::ok)
            EXPECT_EQ(received, c.coerced) << c.what;
    }
}

TEST(ExternalMethodTableTest, NamesCountAndResultsAreChecked)
{
    ExternalMethodTable table;
    // The handler answers text although I4 is declared, so the check below shows that results are
    // coerced as well as arguments.
    table.add(L"jsGetGuiSize", {}, ExternalType::I4, [](const auto&) { return ExternalValue::text(L"2"); });
    table.add(L"jsResizeUI", {ExternalType::UI4, ExternalType::UI4}, ExternalType::none,
              [](const auto&) { return ExternalValue::number(1); });
    ExternalValue result;
    // Dispatch names compare without regard to case; the result takes the declared type.
    EXPECT_EQ(table.invoke(L"JSGETGUISIZE", {}, result), ExternalCallStatus::ok);
    // The text "2" came back as the number 2.
    EXPECT_EQ(result, ExternalValue::number(2));
    // One argument where two are declared is refused with wrongArgumentCount.
    EXPECT_EQ(table.invoke(L"jsResizeUI", {ExternalValue::number(800)}, result),
              ExternalCallStatus::wrongArgumentCount);
    // The second argument is text and is coerced to UI4, so this call succeeds.
    EXPECT_EQ(table.invoke(L"jsResizeUI", {ExternalValue::number(800), ExternalValue::text(L"600")}, result),
              ExternalCallStatus::ok);
    EXPECT_EQ(result, ExternalValue()); // a method without result answers nothing
    // A name that was never added answers unknownMethod.
    EXPECT_EQ(table.invoke(L"jsMissing", {}, result), ExternalCallStatus::unknownMethod);
}

} // namespace

namespace {

// Whatever a method runs into, the page's call is answered: the table is where every page call
// enters the program, and an exception past it would end the dialog.
TEST(ExternalMethodTableTest, AMethodThatThrowsAnswersFailedAndTheTableGoesOn)
{
    ExternalMethodTable table;
    // bad_alloc and a thrown int cover a standard exception and a value that derives from no
    // exception class.
    table.add(L"allocates", {}, ExternalType::BSTR, [](const auto&) -> ExternalValue { throw std::bad_alloc(); });
    table.add(L"throwsAnything", {}, ExternalType::BSTR, [](const auto&) -> ExternalValue { throw 42; });
    table.add(L"answers", {}, ExternalType::BSTR, [](const auto&) { return ExternalValue::text(L"fine"); });
    // Seeded so the checks below can tell whether a failed call wrote to result.
    ExternalValue result = ExternalValue::text(L"untouched");
    EXPECT_EQ(table.invoke(L"allocates", {}, result), ExternalCallStatus::failed);
    EXPECT_EQ(table.invoke(L"throwsAnything", {}, result), ExternalCallStatus::failed);
    // Neither failed call touched result.
    EXPECT_EQ(result.asText(), L"untouched");
    // A method still answers after two throws, so the table stays usable.
    EXPECT_EQ(table.invoke(L"answers", {}, result), ExternalCallStatus::ok);
    EXPECT_EQ(result.asText(), L"fine");
}

} // namespace
