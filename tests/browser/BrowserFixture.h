#pragma once
// What the browser tests share: the default machine (the DELL S2817Q with DDC/CI beside an AOC
// without), the program's own product on it, and the monitor page's dialog over the loopback
// bridge, run on the test's thread.
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <MonitorPageDialog.h>
#include <Product.h>
#include <ProductBuilders.h>

#include <memory>
#include <string>

namespace test {

class BrowserTest : public MachineTest {
protected:
    // The default machine, or the one `description` describes.
    explicit BrowserTest(std::string description = {}) : MachineTest(kFast, std::move(description)) {}
    ~BrowserTest() override;

    // Starts the product and waits until the DDC/CI plug-in has enumerated.
    void startProduct(VMK::ProductBuilders builders = VMK::productBuilders());
    // The monitor page's dialog (or the one given), made; its page has an address.
    browser::MonitorPageDialog& openDialog(std::unique_ptr<browser::MonitorPageDialog> dialog = nullptr);
    // Handles what waits for the dialog's thread: page script's calls, page jobs.
    void pump();
    // A VCP value as the DELL itself holds it; -1 when it has no such code.
    int dellVcp(unsigned char code);
    // Where the build keeps what tests leave for people to look at.
    static std::string buildFolder();

    browser::MonitorPageDialog& dialog() { return *dialog_; }

private:
    std::unique_ptr<VMK::Product> product_;
    std::unique_ptr<browser::MonitorPageDialog> dialog_;
};

} // namespace test
