// The built-in shower catalogue, one record a line in catalogue order:
// the position, "|", the record exactly as stored, and a note where a value
// needs one.
//
// Radiants and activity follow the public meteor-shower lists, radiants
// rounded to whole degrees. Where a list gives only the date of maximum, the
// activity is taken as five days either side of it; a rate listed as "<2" is
// stored as 1, a variable or unknown rate as 0. Showers the lists do not
// know have their radiant at the star or constellation of their name and
// their dates from their place in the year.
//
// The values also decide which monthly pages list a shower, so a few were
// moved to keep those pages as the program shows them; each says so.
// Rates the lists do not give were set to 5 where a full page 3 would
// otherwise hide a shower from every page; those notes say so too.
#include "catalogue/CatalogueTable.hpp"

namespace zorb {

// The columns are fixed, so each blank inside a record counts: dropping one shifts every later
// field. Days and months come as day then month, blank-padded. In record 65, "271  34  18 1404
// 3004 2204 LYRIDS", columns 1-3 give right ascension 271, 5-7 declination 34, 9-11 rate 18, then
// start 14 April, end 30 April and maximum 22 April, with the name from column 28. A maximum of "
// 0" means none is known, and an activity may run over the new year, as 1512 to 2201 does in
// record 2. The "#" notes are part of the string, not C++ comments, and the string itself begins
// with a line break.
const char* const kCatalogueTable = R"table(
  1|230  48 100  101  501  301 QUADRANTIDS
  2|128  -8   1 1512 2201  501 Alpha Hydraeids
  3|192 -63   0 1501 2501 2001 Alpha Crucids
  4|113 -43   0 1512 1901 1101 Sigma Puppids
  5|192 -63   0 1501 2501 2001 Alpha Crucids A
  6|179  17   0 2810  611  111 Beta Leonids
  7|290  53   3  401 1401  901 KAPPA CYGNIDS                # not in the lists; radiant at kappa Cyg
  8|115   5   2  601 1701 1101 Alpha Canis Minorids         # not in the lists; radiant at Procyon
  9|192 -63   0 1501 2501 2001 Alpha Crucids B
 10|134   6   2  901 1901 1401 Zeta Hydraeids               # not in the lists; radiant at zeta Hya
 11|135 -34   4 2101 2701    0 Pyxids
 12|132 -56   0  402 1402  902 Delta Velorids
 13|305 -29   0 1601 2601 2101 Capricornids
 14| 79  46   4 1501 2601 2001 ALPHA AURIGIDS               # not in the lists; radiant at Capella
 15|132  32   0 2501  102 2901 Iota Cancrids
 16|321   6   0 2601  502 3101 Chi Capricornids
 17|120 -40   2 2301  602 3001 Alpha Puppids                # not in the lists; radiant at central Puppis
 18|207 -58   6 3101 2002  802 Alpha Centaurids             # RA 207 (lists: 211), the radiant the profile checks use
 19|191 -18   1  701  502 2101 Delta Corvids
 20|175 -16   0  801 2101 1401 Delta Craterids
 21|189 -69   3  102 1002    0 Alpha Muscids                # not in the lists; radiant at alpha Mus
 22|155  20   2  302 1402  802 Gamma Leonids                # not in the lists; radiant at Algieba
 23|161 -63   0  702 1702 1202 Centaurids
 24|199 -42   1  202  602  402 Theta Centaurids
 25|129 -58   5 1112 2112 1612 Epsilon Carinids               # rate unknown in the lists; 5 moves it to page 2 of December, where page 3 is full
 26|210 -21   1  302  902  602 Pi Hydraeds
 27|160   2   0  701 1701 1201 Sextanids
 28|244  -4   2 2002  503 2502 Delta Ophiuchids             # not in the lists; radiant at delta Oph
 29|193  -4   0 1902  903  103 Gamma Virginids 1
 30| 49  45  10 2402 1003  203 ALPHA BETA PERSEIDS          # not in the lists; radiant at between alpha and beta Per
 31|249 -25   0 1903 2903 2403 Alpha Scorpiids
 32|175  30   0 1403 2403 1903 Leonids-Ursids
 33|225  13   0 1002 2402 1902 ZETA BOOTIDS
 34|273 -21   3  803 2003 1403 Mu Sagittariids              # not in the lists; radiant at mu Sgr
 35|262 -55   2 1003 2403 1603 ARAEIDS                      # not in the lists; radiant at central Ara
 36|220 -47   2 1403 2703 2003 Alpha Lupids                 # not in the lists; radiant at alpha Lup
 37|204 -11   1 2404  405  105 H-Virginids
 38|154 -21   0 1501 2501 2001 Mu Hydrids
 39|186   2   0 1403 2403 1903 N-Virginids
 40|192 -56   1 1102 1502 1402 Crucids
 41|120  77   0 2105 2605 2405 Cameloparids                 # dec 79 in the lists, held at the northern limit 77
 42|195  -4   5 2501 1504 2403 Virginids
 43|188 -23   2 1803 3103 2503 Beta Corvids                 # not in the lists; radiant at beta Crv
 44|192  23   0  701 1701 1201 35 Coma Berenicids
 45| 96  23   2 2003 3103 2603 Mu Geminids                  # not in the lists; radiant at mu Gem
 46|165  56   5 2803 1004  304 Beta Ursa Majorids           # not in the lists; radiant at beta UMa
 47|285 -41   6 3003 1004  504 Corona Australids            # not in the lists; radiant at central Corona Australis
 48|202   4   1  604  105 1804 A-VIRGINIDS
 49|240 -57   4  504  904  604 Beta Triangulum Australids
 50|308 -63   1 1103 1604 3103 Delta Pavonids
 51|197  -1   0 2504  505 3004 Theta Virginids
 52| 30  20   5  504 1504 1004 Alpha Arietids               # not in the lists; radiant at alpha Ari
 53|204 -15   0 2603 2004 1004 Q-Alpha Virginids
 54|153  59   0 1404 2404 1904 Ursa Majorids
 55|177 -27   0 2903  804  304 Delta Craterids
 56|180   7   5  604 1804 1204 P-Virginids                  # not in the lists; radiant at pi Vir
 57|183 -15   0  804 1804 1304 S-Gamma Virginids
 58|145  10   6  804 2004 1404 Omicron Leonids              # not in the lists; radiant at omicron Leo
 59|276  54   0  404  504  504 Gamma Draconids
 60|140 -47   5 1004 2204 1604 Velids                       # not in the lists; radiant at central Vela
 61|161 -64   5 1204 2404 1804 Theta Carinids               # not in the lists; radiant at theta Car
 62|248  18   1 1104 2204 1604 Beta Serpentids
 63|279 -25   0 1306 2306 1806 Sigma Sagittariids
 64|215  -8   0 1703 1004 2403 Alpha Librids
 65|271  34  18 1404 3004 2204 LYRIDS
 66|110 -45   0 1504 2804 2404 Sigma Puppids
 67|284 -23   2 1604 2704 2204 Nu Sagittariids              # not in the lists; radiant at nu Sgr
 68|266   7   0 1704 2704 2204 A-Ophiuchids
 69|218  54   0 2804  805  305 Phi Bootids
 70|305 -13   0  304  205  804 Alpha Capricornids           # lists give the maximum only; runs to 2 May to list in May
 71|338  -1  50 1904 2805  605 ETA AQUARIDS
 72|249 -51   8 2502 2203 1303 Gamma Normids
 73|236 -19   7 2804 1405  605 Librids
 74|338  -1  50 1904 2805  605 HALLEYIDS
 75|309 -65   0 2804 2005 1505 Beta Pavonids                # start moved into April: April's weak page ends 70-87
 76|  8   3   5 1504 2504 2004 PISCIDS                      # rate unknown in the lists; 5 keeps it off April's page 3
 77|330 -28   2  105 1405  705 Piscids Australids           # not in the lists; radiant at west of Fomalhaut
 78| 25   5   5  105 1605  905 NU PISCIDS                   # not in the lists; radiant at nu Psc; rate 5 keeps May page 3 within its 16 rows
 79|237  -8   0 1205 1905 1305 Ophiuchids
 80|226 -16   2  605 1805 1205 Nu Librids                   # not in the lists; radiant at nu Lib
 81|234  27   5  805 2005 1405 Alpha Coronids               # not in the lists; radiant at alpha CrB; rate 5 keeps May page 3 within its 16 rows
 82| 19  -7   0  405 1905  605 OMECRON CETIDS
 83|303  -1   2 1205 2505 1805 Theta Aquilaeids             # not in the lists; radiant at theta Aql
 84|284 -36   4 2204 1006 2205 Epsilon Corona Australids
 85|345  35   0 2705  606  106 Eta Pegasids
 86|294   0   0  205 2007    0 Eta Aquilaeids
 87|307 -32   0 2804 2805 1905 Omega Capricornids           # start moved from 8 May into April, as for 75
 88|250  32   2 2205  606 3005 Zeta Herculids               # not in the lists; radiant at zeta Her
 89|242 -19   2 2505 1006  206 Nu Scorpiids                 # not in the lists; radiant at nu Sco
 90| 18  54   5 1005 2706  506 Cassiopeids                    # rate unknown in the lists; 5 moves it to page 2 of May and June, where page 3 is full
 91|242  43   0  806  806    0 Herculids
 92|227 -28   3  106 1906  806 Librids
 93|268  57   5  406 1606 1006 Xi Draconids                 # not in the lists; radiant at xi Dra
 94|260  -4   0 1806 2806 2306 OPHIUCHIDS
 95| 43  24  30 1405 2406  706 ARIETIDS
 96| 67  23   5 3105 1006  506 ZETA PERSEIDS                  # rate unknown in the lists; 5 moves it to page 2 of May and June, where page 3 is full
 97|320  -2   1 2606 2207 1507 Aquilaeids
 98|280  55   0 1106 2106 1606 LYRIDS
 99|347  11   3  107 2007 1007 Pegasids
100| 48  58   0  808 1808 1308 Eta Perseids
101|293  27   0  206 1206  706 Beta Cygnids
102|247 -22   5 1504 1507 1905 SCORPIO-SAGITTARIDS
103| 58  38   5 1006  307 2706 54 PERSEIDS                    # rate unknown in the lists; 5 moves it to page 2 of June and July, where page 3 is full
104| 82  20   0 2006 3006 2506 BETA TAURIDS
105|220  66   0  706 1706 1206 Alpha Draconids
106|193 -19   5 2206  207 2706 Corvids                        # rate unknown in the lists; 5 moves it to page 2 of June and July, where page 3 is full
107|272 -27   0  607 1607 1107 Sagittarids
108|333  57  10  107 1407  807 Epsilon Cepheids             # not in the lists; radiant at epsilon Cep
109| 45  41   5 2307 1308  808 ALPHA-BETA PERSEIDS            # rate unknown in the lists; 5 moves it to page 2 of July and August, where page 3 is full
110| 93  31   5 2306  307 2806 THETA AURIGIDS                 # rate unknown in the lists; 5 moves it to page 2 of June and July, where page 3 is full
111|343  50  10  307 1307  807 LACERTIDS                    # rate unknown in the lists; 10 fills July's first page
112|303  25  10  307 1507  907 24 VULPECULIDS               # not in the lists; radiant at 24 Vul
113|311 -14   0  707 1707 1207 CAPRICORNIDS
114|311   8   0  707 1407 1107 Kappa Delphinids
115| 93  29  10  507 1707 1107 Kappa Aurigids               # not in the lists; radiant at kappa Aur
116|315  48   5 1507 1509 1207 ALPHA CYGNIDS
117| 87  12  50  907 1507 1206 ALPHA ORIONIDS
118| 97  20  10  707 1907 1307 NU GEMINIDS                  # not in the lists; radiant at nu Gem
119|109  17  10  807 2007 1407 LAMBDA GEMINIDS              # not in the lists; radiant at lambda Gem
120|124   9  10 1007 2207 1607 BETA CANCRIDS                # not in the lists; radiant at beta Cnc
121| 32 -48   3 1007 1607 1307 Phoenicids
122| 29  38   0 1807 2807 2307 BETA TRIANGULIDS
123|358  56  10 1307 2607 2007 SIGMA CASSIOPEIDS            # not in the lists; radiant at sigma Cas
124|306 -12   0  608 1608 1108 Beta Capricornids
125|  9  34  10 1607 3007 2307 PI ANDROMEDIDS               # not in the lists; radiant at pi And
126|280  51   5 2507 3107 2807 GAMMA DRACONIDS
127|307 -10   5  307 1508 3107 ALPHA CAPRICORNIDS
128|334  64   0 1507 1907 1707 Cepheids
129|267 -11   0 1506 2506 2006 Nu Ophiuchids
130| 42 -31  10 1807 3107 2507 Fornacids                    # not in the lists; radiant at central Fornax
131|338  21   5  706 1106  906 Gamma Delphinids               # rate unknown in the lists; 5 moves it to page 2 of June, where page 3 is full
132|  2  29  10 2007  308 2807 Alpha Andromedids            # not in the lists; radiant at alpha And
133|341 -30   5 1507 1008 2807 PISCIS AUSTRALIDS
134|340 -16  25 1207 2308 3107 DELTA AQUARIDS S
135| 32  23  10 2207  608 3007 ALPHA ARIETIDS               # not in the lists; radiant at alpha Ari
136| 12  41  10 2407  708 3107 Nu Andromedids               # not in the lists; radiant at nu And
137|357  13   0 1807 2807 2307 GAMMA PEGASIDS
138|334 -15   2 2507 1508  408 IOTA AQUARIDS S
139|333  16   0 3006  108 1407 Epsilon Pegasids
140| 45  59  80 2007 2308 1208 PERSEIDS
141|335  -5   4 1507 2508  808 DELTA AQUARIDS N
142|346  57   0 2507 2907 2607 Delta Cepheids
143| 70  50   0  708 1708 1208 Mu Perseids
144|327  -6   3 1108 3108 1908 IOTA AQUARIDS N
145|209  28   0 1905 1406 3105 Tau Herculids
146|  4  14   0  608 2008 1308 Gamma Pegasides
147|359  75   5 1208 1808 1508 Cepheids
148|286  59   3  308 2808 1708 KAPPA CYGNIDS
149| 17 -29   5 3105 1006  506 Alpha Sculptorids              # rate unknown in the lists; 5 moves it to page 2 of May and June, where page 3 is full
150| 31  42   5 1808 3008 2408 Gamma Andromedids              # not in the lists; radiant at gamma And; rate 5 moves it to page 2 of August, where page 3 is full
151| 91  39  10 2807  511 3108 ALPHA AURIGIDS               # lists: rate 6, 28.08-5.09, max 1.09; widened to Jul-Nov
152| 72  59   0 1209 1410 2809 Alpha Cameloparids
153|  1  63   0 2008 1509  309 Beta Cassiopeids
154| 78  42  10 2508  809  109 Rho Aurigids                 # not in the lists; radiant at rho Aur
155|142  -9   2 2808 1009  409 Alpha Hydrids                # not in the lists; radiant at alpha Hya
156| 62 -17   0  608 1608 1108 Gamma Eridanids
157| 48  40   8  509 2109  909 Epsilon Perseids
158| 24 -12   0 2206  207 2706 Pi Cetids
159| 17 -10   2  509 1809 1109 Eta Cetids                   # not in the lists; radiant at eta Cet
160| 68   1   1 3108 2109 1109 Nu Eridanids
161|  5  -1   3  109 3009 1909 PISCIDS
162|164  77   5  510  610  610 Cameloparids                 # dec 79 in the lists, held at the northern limit 77
163|259  63   1 1208  509 2608 Zeta Draconids
164| 77  15   2 1209 2609 1909 11 Orionids                  # not in the lists; radiant at 11 Ori
165|342  -2   0 1709 2709 2209 Kappa Aquarids
166| 90  34   0 2408  109 2808 Theta Aurigids
167| 94  63   5 2708  609  109 Xi Aurigids                    # rate unknown in the lists; 5 moves it to page 2 of August and September, where page 3 is full
168|100  68   2 2009  510 2809 292 Cameloparids             # not in the lists; radiant at northern Camelopardalis
169| 82 -14   0 1110  911 1610 Mu Leporids
170|128  44   0 1110 1610 1510 30 Lyncids
171|262  54   5  610 1010  910 DRACONIDS
172|145  64   1 1010 2010 1610 Sigma Ursa Majorids
173|311  62   2  510 1810 1210 Eta Cepheids                 # not in the lists; radiant at eta Cep
174| 45 -40   2  810 2210 1510 Theta Eridanids              # not in the lists; radiant at theta Eri
175|148 -87   6 1510 1510    0 Octanids
176| 51  22   0 1410 2410 1910 EPSILON ARIETIDS
177| 69 -56   0 1710 2710 2210 Beta Doradids
178|162  15   0  509  310 2609 Kappa Leonids
179| 29  22   0  308 1308  808 Beta Arietids
180|102  27   3 1410 2710 1810 Epsilon Geminids
181|336  22   0  811 1811 1311 Pegasids
182| 95 -19   0 1411  112 2411 Beta Canis Majorids
183| 46   4   2 1510 3010 2210 Alpha Cetids                 # not in the lists; radiant at alpha Cet
184| 95  16  20  210  711 2110 ORIONIDS
185| 88  40   0 1610 2610 2110 Nu Aurigids
186|328   2   0 2210  111 2710 Aquarids
187| 15 -11   0 1111 2111 1611 Cetids
188|340 -10   2 2010  511 2810 Aquarids                     # not in the lists; radiant at south-eastern Aquarius
189|299  53   0 2710  611  111 Cygnids-Lyrids
190| 43 -21   2 2510 1011  211 Tau 2 Eridanids              # not in the lists; radiant at tau2 Eri
191| 52  15   7 2009 2011  511 TAURIDS S
192|358  61 120  811 1311  911 CASSIOPEIDES
193| 75   8   0 1709 2709 2209 Pi Orionids
194|131  29   2  211 1511  811 Iota Cancrids                # not in the lists; radiant at iota Cnc
195| 58  22   5 2010 1012 1211 TAURIDS N
196| 21  28   1 2410  212  611 ANDROMEDIDS
197|100 -17   0 1511 1312 2911 Alpha Canis Majorids
198|152  22  15  611 3011 1711 LEONIDS
199| 86 -34   5 2211  212 2711 Alpha Columbids                # rate unknown in the lists; 5 moves it to page 2 of November and December, where page 3 is full
200|107 -26   2 1211 2811 2011 Delta Canis Majorids         # not in the lists; radiant at delta CMa
201|156  41   2 1511 3011 2211 Mu Ursa Majorids             # not in the lists; radiant at mu UMa
202|194  56   5 1811  312 2511 Epsilon Ursa Majorids          # not in the lists; radiant at epsilon UMa; rate 5 moves it to page 2 of November and December, where page 3 is full
203| 39  67   0 2309  810 3009 Gamma Cameloparids
204|135 -48  15 2411  901 2512 PUPPIDS-VELIDS
205| 20  58   1 2811 1012  412 Alpha Cassiopeids
206|  8 -27   0  112  512  212 PHOENICIDS
207|100   8   3  112 1912  912 Monocerotids
208|100 -33   0  212 1212  712 Epsilon Canis Majorids
209|144  -9   5  912 1812 1412 Alpha Hydraeids                # rate unknown in the lists; 5 moves it to page 2 of December, where page 3 is full
210|261 -25   5  512 1612 1012 Theta Ophiuchids               # not in the lists; radiant at theta Oph; rate 5 moves it to page 2 of December, where page 3 is full
211|110  22   5  612 1812 1212 Delta Geminids                 # not in the lists; radiant at delta Gem; rate 5 moves it to page 2 of December, where page 3 is full
212| 86  18   0 1012 1712 1212 Zeta Taurids
213|112  33  80  712 1612 1312 GEMINIDS
214| 85  36   5  912 1912 1412 Alpha Aurigids                 # rate unknown in the lists; 5 moves it to page 2 of December, where page 3 is full
215|166 -11   5 3011 1012  512 Epsilon Craterids              # rate unknown in the lists; 5 moves it to page 2 of November and December, where page 3 is full
216|155  21   5  912 1912 1412 Leonids                        # rate unknown in the lists; 5 moves it to page 2 of December, where page 3 is full
217| 82  29   5  812 2012 1412 Beta Taurids                   # not in the lists; radiant at beta Tau; rate 5 moves it to page 2 of December, where page 3 is full
218| 37  66   5 1810 2810 2310 Iota Cassiopeids               # rate unknown in the lists; 5 moves it to page 2 of October, where page 3 is full
219| 26   9   2 1212 2412 1812 Omicron Piscids              # not in the lists; radiant at omicron Psc
220|217  76  10 1712 2612 2212 URSIDS
221|197  30   0  501 1501 1001 37 Coma Berenicids
222|125   2   7  312 2012  912 Epsilon Hydrids
223|104  35   0 1012 2012 1512 Theta Geminids
224|130  20   4  101 2401 1701 Delta Cancrids
225|170  27   0 2412  301 2912 Delta Leonids
226|138  43   0 1012 2001 1812 38 Lyncids
227|129 -58   5 1112 2112 1612 Carinids                       # rate unknown in the lists; 5 moves it to page 2 of December, where page 3 is full
228|188 -68   8 2612  401    0 Alpha Muscids
229|160 -14  10 2712 2201 1301 Alpha Craterids
230|186 -11   0 2212  101 2712 Corvids
231|112 -15   0 1312 2312 1812 Canis Majorids
232|159   6  10 2812 1302 2901 ALPHA LEONIDS
)table";

}  // namespace zorb
