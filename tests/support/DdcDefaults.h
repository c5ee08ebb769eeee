#pragma once
// Every operation of the DDC/CI plug-in's interface answering "nothing done", for stand-ins
// that override only the operations their tests use.
#include <IDdc.h>

namespace test {

class DdcDefaults : public VMK::IDdc {
public:
    bool enumerate(std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool reset(int, std::list<int>&) override { return false; }
    bool refresh(int, std::list<int>&, int) override { return false; }
    bool refresh(int, std::list<int>&) override { return false; }
    bool setVcpSync(int, int, int) override { return false; }
    bool setVcp(int, int, int, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    bool getVcpSync(int, int, int&, int&, int&) override { return false; }
    bool getVcp(int, int, int&, int&, int&, std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool getVcp(int, int, int&, int&, int&, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    bool getVcpValues(int, int, std::list<int>&) override { return false; }
    bool hasVcpValue(int, int, int) override { return false; }
    bool queryVcp(int, int, int&, int&, int&) override { return false; }
    void post(int, std::shared_ptr<VMK::IVMKJob>, std::shared_ptr<VMK::WorkOperation>*, int) override {}
    void post(int, std::shared_ptr<VMK::IVMKJob>, std::shared_ptr<VMK::WorkOperation>*) override {}
    bool isDdcThread(int) override { return false; }
    bool reserved() override { return false; }
    bool stepVcpScaled(int, int, int, std::list<int>&) override { return false; }
    bool stepVcp(int, int, std::list<int>&) override { return false; }
    bool setVcpAll(int, int, std::list<int>&) override { return false; }
    bool getVcpAll(int, std::list<int>&) override { return false; }
    bool resetAll(int, std::list<int>&) override { return false; }
    void snapshotVcp(int) override {}
    void clearSnapshot() override {}
    bool stepVcpScaled2(int, int, int, std::list<int>&) override { return false; }
    bool getDdcApiName(int, std::wstring&) override { return false; }
    bool getCapabilityModel(int, std::wstring&) override { return false; }
};

} // namespace test
