// The host entry point of a Windows console program written with wmain.
#include <windows.h>

#include <sim/Text.h>

#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv);

int main(int argc, char** argv)
{
    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(sim::fromUtf8(argv[i]));
    std::vector<wchar_t*> pointers;
    for (auto& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return wmain(argc, pointers.data());
}
