701	H-His-HH1	09/05/2013	Asthma Inhaler	Uses inhaler  beforegym
701	H-His-HH2	09/06/2013	Allergy T9	
704	H-His-HH3	09/07/2013	zz 	
