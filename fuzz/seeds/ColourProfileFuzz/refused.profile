<?xml version="1.0"?>
<tintwell><profile><name>a\b</name><mode>3</mode></profile><profile><name>far</name><mode>9</mode></profile><profile/><text>loose</text></tintwell>
