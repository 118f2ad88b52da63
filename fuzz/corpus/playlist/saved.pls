0[playlist]
NumberOfEntries=3
File1=../music/a.mp3
Title1=One
Length1=3
File2=c.mp3
File3=deep/../c.mp3
