Smith	Y	Ann
e1
	Y	

