<?xml version="1.0" encoding="UTF-8"?>
<tintwell>
  <profile><name>Night</name><mode>2</mode><colorspace>1</colorspace><contrast>45</contrast><gamma>22</gamma><red>100</red><green>90</green><blue>80</blue></profile>
  <profile><name>Caf&#233; &amp; films</name><mode>7</mode><colorspace>0</colorspace><contrast> +12 </contrast><gamma>x</gamma><red>-5</red><green>2147483648</green><blue>0</blue></profile>
</tintwell>
