701	S701	ST-701	Avery	Q	Adams	Ave	Female	Eighth	Hispanic	02/29/2000	Springfield	08/20/2013		2018	Spanish	English	1 Elm St	Apt 2	Springfield	IL	62701	Y	N	PO Box 7		Springfield	IL	62702	avery@example.org	http://example.org/avery	555-0170	HM	Call after 5  or leave a message	Citizen	Mexico	G17	Single	M-77	May release	F1	Line one  line two column end	T1
702	S702		Blake		Brown		Male	Seventh	White			08/20/2013				English																										T1
709	S709		Indy		Irwin		f	k9				08/20/2013				ZZ																										T1
702	S702		Blake		Brown		Male	Seventh	White			09/03/2013				English																										T2
704	S704		Drew		Davis		Male	Sixth	Black			08/20/2013	10/01/2013			English																										T2
