#pragma once
// Page requests to a view model as a table: each request with the answer it must give.
#include <viewmodels/IViewModel.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

inline std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// One page request and its answer: "false" when the view model refused, else the text (with
// "true " before it for setData and call).
struct Request {
    enum Kind { Get, Set, Call } kind;
    std::wstring member;
    std::wstring value;
    std::wstring answer;
};

inline std::wstring ask(VMK::IViewModel& viewModel, const Request& request)
{
    std::wstring out;
    switch (request.kind) {
    case Request::Get:
        return viewModel.getData(request.member, out) ? out : L"false";
    case Request::Set:
        return viewModel.setData(request.member, request.value) ? L"true" : L"false";
    case Request::Call:
        return viewModel.call(request.member, request.value, out) ? L"true " + out : L"false";
    }
    return L"";
}

inline void expectAnswers(VMK::IViewModel& viewModel, const std::vector<Request>& requests)
{
    for (const Request& request : requests)
        EXPECT_EQ(ask(viewModel, request), request.answer) << narrow(request.member) << " " << narrow(request.value);
}

} // namespace test
